// The console device on a real terminal, through ncursesw.
#pragma once

#include "display/console/device.h"

class TerminalDevice : public ConsoleDevice {
 public:
  TerminalDevice();
  ~TerminalDevice() override;
  bool Open() override;
  void Close() override;
  void Present(const ScreenGrid& grid) override;
  void ReadKeys(int timeout_ms, std::vector<Text>& presses) override;
  double Now() override;
  bool Redirected() override;
  void WritePlain(std::string_view text, bool line_end) override;
};
