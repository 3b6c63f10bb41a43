// The console device in a web browser, under the page beside it (index.html and its modules; browser_page.h is the protocol).
//
// Full-screen mode is the page's canvas of 40 x 25 cells, scaled to the
// window by the page, so the screen always fits it; the page paints the
// cells the viewport hands over and keeps what it shows, for the tests'
// read-only view. Keys are the page's keydowns (and taps), turned into PC keys by
// TranslateBrowserKey as they come.
//
// The game runs on the page's main thread through Asyncify: a wait unwinds
// to the browser and awaits a promise that the next key press settles, or
// for a wait with a timeout, a timer; nothing polls. The page calls into the
// program with keys only while it waits. There is one device per run.
#pragma once

#include <deque>
#include <vector>

#include "display/console/browser/browser_keys.h"
#include "display/console/device.h"
#include "display/console/viewport.h"

class BrowserDevice : public ConsoleDevice {
 public:
  // What the screen shows in words, as JSON, for a grid (PagePaint); the
  // device knows nothing of what its cells mean, the program does.
  using Reading = Text (*)(const ScreenGrid& grid);
  explicit BrowserDevice(Reading reading = nullptr);
  ~BrowserDevice() override;
  bool Open() override;
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;
  void Caption(std::string_view text) override;
  bool HardModeChosen() override;

  // A keydown or a tap from the page; true when the page should keep the
  // browser's own action from it.
  bool Deliver(const BrowserKeyEvent& event);
  // A tap that types nothing: a press, which ends a wait for any key.
  void Tap();

 private:
  Reading reading_;
  std::deque<Text> presses_;
  Viewport viewport_;
};
