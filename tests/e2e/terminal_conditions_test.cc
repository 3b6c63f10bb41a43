// The terminal around the game: its size changing in play, the terminal
// types and locales it meets, the player's own output modes, and the screen
// the end leaves. The opening help at other sizes and the boxes
// outside UTF-8 at start are in startup_test.cc.
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "e2e/checks.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";

// A test case's name from a text: letters and digits, and _ for the rest.
std::string CaseName(std::string text) {
  for (char& ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return text;
}

struct SizeStep {
  int rows, cols;
  std::string typed;  // once the terminal has this size
};

struct ResizeCase {
  const char* name;
  std::vector<SizeStep> steps;  // from 25 x 80 with AB typed
  bool flash = false;           // ABCDE entered and flashing when the first step comes
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

// Row 25 holds nothing in play, so 24 rows are enough.
bool Fits(int rows, int cols) { return rows >= 24 && cols >= 40; }

// A notice and nothing of the play screen.
bool NoticeOnly(const Session& s) {
  const std::string screen = s.ScreenText();
  return !s.Find(kTitle) && !s.Find("│") && screen.find_first_not_of(" \n") != std::string::npos;
}

class ResizeInPlay : public ::testing::TestWithParam<ResizeCase> {};

// The game keeps its state whatever the size: in a larger window the board
// is centred again in full, while the window is too small a notice stands
// in for it, and keys typed meanwhile still count.
TEST_P(ResizeInPlay, KeepsTheStateAndRepaintsWhenItFits) {
  const ResizeCase& c = GetParam();
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kBank));
  std::string row = c.flash ? "ABCDE" : "AB";
  s.Send(c.flash ? "abcde" : "ab");
  ASSERT_TRUE(WaitForEntry(s, 1, row));
  if (c.flash) {
    s.Send(keys::kEnter);
    ASSERT_TRUE(s.WaitForText(kNotInBank)) << s.ScreenText();
  }
  for (const SizeStep& step : c.steps) {
    SCOPED_TRACE(::testing::Message() << "at " << step.cols << "x" << step.rows);
    s.Resize(step.rows, step.cols);
    s.Send(step.typed);
    for (const char ch : step.typed)
      if (row.size() < 5) row += static_cast<char>(std::toupper(ch));
    if (!Fits(step.rows, step.cols)) {
      ASSERT_TRUE(s.WaitUntil([&] { return NoticeOnly(s); })) << s.ScreenText();
      EXPECT_TRUE(StaysIdle(s));
      EXPECT_TRUE(NoticeOnly(s)) << s.ScreenText();
      // Both sizes, centred, where the window has room for them.
      if (step.cols >= 14 && step.rows >= 2) {
        const std::string now = std::to_string(step.cols) + " x " + std::to_string(step.rows) + " now";
        const auto needed = s.Find("40 x 24 needed");
        const auto shown = s.Find(now);
        ASSERT_TRUE(needed && shown) << s.ScreenText();
        EXPECT_EQ(needed->row, (step.rows - 2) / 2);
        EXPECT_EQ(needed->col, (step.cols - 14) / 2);
        EXPECT_EQ(shown->row, needed->row + 1);
        EXPECT_EQ(shown->col, (step.cols - static_cast<int>(now.size())) / 2);
      }
      continue;
    }
    std::vector<std::string> want = BoardRows({row}, 1);
    if (c.flash) want[22] = Padded("  " + std::string(kNotInBank), 40);
    ASSERT_TRUE(s.WaitUntil([&] { return static_cast<bool>(ScreenIs(s, want)); }))
        << ScreenIs(s, want);
    s.WaitQuiet(Duration{800});
    EXPECT_TRUE(ScreenIs(s, want));
    EXPECT_TRUE(WaitForEntry(s, 1, row));
    const TermPos title = s.Find(kTitle).value_or(TermPos{-1, -1});
    EXPECT_EQ(title.row, (step.rows - 25) / 2 + 1);
    EXPECT_EQ(title.col, (step.cols - 40) / 2 + 14);
  }
  EXPECT_TRUE(EndsByCtrlC(s));
  EXPECT_TRUE(BankUnchanged(s, kBank));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeInPlay,
    ::testing::Values(
        ResizeCase{"larger", {{31, 100, "c"}, {50, 132, "d"}}},
        ResizeCase{"smaller_then_back", {{20, 30, "c"}, {25, 80, "d"}}},
        ResizeCase{"one_short_each_way", {{23, 80, "c"}, {25, 39, "d"}, {24, 40, "e"}}},
        ResizeCase{"to_24_rows_and_back", {{24, 80, "c"}, {25, 80, "d"}}},
        ResizeCase{"23_rows_then_24", {{23, 80, "c"}, {24, 80, "d"}}},
        ResizeCase{"narrowest_notice", {{5, 14, "c"}, {24, 40, ""}}},
        ResizeCase{"tiny_then_larger", {{3, 10, ""}, {1, 1, "c"}, {40, 120, ""}}},
        ResizeCase{"small_during_the_flash", {{10, 20, ""}, {25, 80, ""}}, true},
        ResizeCase{"larger_during_the_flash", {{30, 90, ""}}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// What a cell shows, as the terminal's palette has it: libvterm keeps no
// faint attribute, so the game's output is shown once more on a screen of
// its own with faint (SGR 2) turned into italic, which the game never uses.
struct Pen {
  int fg = -1;  // palette index 0-255; -1 for the default, -2 for direct colour
  int bg = -1;
  bool bold = false;
  bool faint = false;
  bool operator==(const Pen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pen& p) {
  return os << "{fg " << p.fg << ", bg " << p.bg << (p.bold ? ", bold" : "")
            << (p.faint ? ", faint" : "") << "}";
}

std::string FaintAsItalic(const std::string& out) {
  std::string shown;
  size_t i = 0;
  while (i < out.size()) {
    if (out.compare(i, 2, "\x1b[") != 0) {
      shown += out[i++];
      continue;
    }
    size_t end = i + 2;
    while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7e)) ++end;
    if (end == out.size()) break;
    const std::string params = out.substr(i + 2, end - i - 2);
    if (out[end] != 'm' || params.find_first_not_of("0123456789;") != std::string::npos) {
      shown += out.substr(i, end + 1 - i);
      i = end + 1;
      continue;
    }
    std::vector<std::string> in, sgr;
    std::stringstream split(params);
    for (std::string p; std::getline(split, p, ';');) in.push_back(p);
    for (size_t k = 0; k < in.size(); ++k) {
      if ((in[k] == "38" || in[k] == "48") && k + 1 < in.size()) {
        const size_t n = in[k + 1] == "5" ? 3 : in[k + 1] == "2" ? 5 : 1;
        for (size_t j = 0; j < n && k < in.size(); ++j) sgr.push_back(in[k++]);
        --k;
      } else if (in[k] == "2") {
        sgr.push_back("3");
      } else if (in[k] == "22") {
        sgr.insert(sgr.end(), {"22", "23"});
      } else {
        sgr.push_back(in[k]);
      }
    }
    shown += "\x1b[";
    for (size_t k = 0; k < sgr.size(); ++k) shown += (k ? ";" : "") + sgr[k];
    shown += 'm';
    i = end + 1;
  }
  return shown;
}

class Pens {
 public:
  explicit Pens(const Session& s) : origin_(s.GameOrigin()) {
    vt_ = vterm_new(s.Rows(), s.Cols());
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    const std::string shown = FaintAsItalic(s.Output());
    vterm_input_write(vt_, shown.data(), shown.size());
  }
  ~Pens() { vterm_free(vt_); }
  Pens(const Pens&) = delete;
  Pens& operator=(const Pens&) = delete;

  // At a position of the play screen.
  Pen At(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{origin_.row + row - 1, origin_.col + col - 1}, &cell);
    return {Index(cell.fg, true), Index(cell.bg, false), cell.attrs.bold != 0,
            cell.attrs.italic != 0};
  }

 private:
  static int Index(const VTermColor& c, bool fg) {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
  }

  TermPos origin_;
  VTerm* vt_;
  VTermScreen* screen_;
};

struct TermCase {
  std::string term;
  int colors;  // what its terminfo entry says
  bool utf8 = true;
};

void PrintTo(const TermCase& c, std::ostream* os) {
  *os << c.term << (c.utf8 ? "" : " LANG=C");
}

bool TerminfoHas(const std::string& term) {
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    const std::string path = std::string(dir) + "/" + term.substr(0, 1) + "/" + term;
    if (access(path.c_str(), R_OK) == 0) return true;
  }
  return false;
}

// The entries of the 256-colour table nearest to the PC colours the game
// uses; the terminal's theme can change none of them.
const std::map<int, int> kTable256 = {{0, 16},  {2, 34},   {7, 248},
                                      {8, 240}, {10, 83}, {14, 227}, {15, 231}};

// The PC colour's own hue among the terminal's eight: red and blue swap
// places both ways.
int AnsiHue(int pc) { return PcFromAnsi(pc & 7); }

class TerminalTypes : public ::testing::TestWithParam<TermCase> {};

// On each terminal type the game plays in both palettes and each palette
// role shows readably: with 256 colours as the fixed entries of the table,
// with 8 never black, in the role's own hue but for dark grey, and the four
// roles told apart; always on black. Outside UTF-8 nothing above 127 is
// written.
TEST_P(TerminalTypes, PlaysInItsColors) {
  const TermCase& c = GetParam();
  if (!TerminfoHas(c.term)) GTEST_SKIP() << "no terminfo entry for " << c.term;
  const struct {
    std::vector<std::string> args;
    int correct, present, absent, blank;
  } palettes[] = {{{}, 2, 14, 8, 7}, {{"/mono"}, 15, 14, 2, 7}};
  for (const auto& palette : palettes) {
    SCOPED_TRACE(palette.args.empty() ? "colour" : "mono");
    Options options = GameOptions(palette.args);
    options.env["TERM"] = c.term;
    if (!c.utf8) options.env["LANG"] = options.env["LC_ALL"] = "C";
    Session s(options);
    const std::string bank = CarteBank();
    ASSERT_TRUE(StartToHelp(s, bank));
    ASSERT_TRUE(CloseHelp(s));
    for (int game = 1;; ++game) {
      ASSERT_TRUE(s.WaitForScreen("Guess 1/6")) << s.ScreenText();
      s.Send("carte");
      ASSERT_TRUE(s.WaitUntil([&] { return RowLetters(s, 1) == "CARTE"; })) << s.ScreenText();
      s.Send(keys::kEnter);
      ASSERT_TRUE(s.WaitUntil([&] { return s.Find("Guess 2/6") || s.Find(kPlayAgain); }))
          << s.ScreenText();
      if (!s.Find(kPlayAgain)) break;
      // The one game in 6553 whose secret is CARTE.
      ASSERT_LT(game, 3) << "CARTE drawn three times running";
      s.Send("y");
    }
    s.WaitQuiet();
    ASSERT_EQ(RowLetters(s, 1), "CARTE");

    const Pens pens(s);
    // Against the secret CRANE: C in the right spot, A elsewhere, T not at
    // all; B not tried; the title in 10, 15 and 14.
    const struct {
      const char* what;
      int row, col, color;
    } cells[] = {{"correct", 6, 5, palette.correct}, {"present", 6, 8, palette.present},
                 {"absent", 6, 14, palette.absent},  {"blank", 6, 25, palette.blank},
                 {"in play", 9, 5, 15},              {"title Z", 2, 15, 10},
                 {"title K", 2, 19, 15},             {"title U", 2, 23, 14}};
    std::map<std::string, Pen> roles;
    for (const auto& cell : cells) {
      const Pen pen = pens.At(cell.row, cell.col);
      SCOPED_TRACE(::testing::Message() << cell.what << " in " << cell.color << ": " << pen);
      if (c.colors >= 256) {
        EXPECT_EQ(pen, (Pen{kTable256.at(cell.color), 16, false, false}));
      } else {
        EXPECT_GE(pen.fg, 1);
        EXPECT_LE(pen.fg, 7);
        if (cell.color != 8) {
          EXPECT_EQ(pen.fg, AnsiHue(cell.color));
        }
        EXPECT_EQ(pen.bg, 0);
      }
      if (cell.row == 6) roles[cell.what] = pen;
    }
    for (const auto& [one, pen] : roles)
      for (const auto& [other, other_pen] : roles)
        if (one < other) {
          EXPECT_NE(pen, other_pen) << one << " and " << other << " look alike";
        }
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 40; ++col)
        EXPECT_EQ(pens.At(row, col).bg, c.colors >= 256 ? 16 : 0)
            << "background at " << row << "," << col;

    if (c.utf8) {
      EXPECT_EQ(s.GameSpan(5, 4, 3), "╒═╕");
    } else {
      EXPECT_EQ(s.GameSpan(5, 4, 3), "┌─┐");
      size_t high = 0;
      for (const unsigned char byte : s.Output()) high += byte >= 0x80;
      EXPECT_EQ(high, 0u);
    }
    s.Send("cran");
    ASSERT_TRUE(s.WaitUntil([&] { return RowLetters(s, 2) == "CRAN "; })) << s.ScreenText();
    EXPECT_TRUE(EndsByCtrlC(s));
    EXPECT_TRUE(BankUnchanged(s, bank));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalTypes,
    ::testing::Values(TermCase{"xterm-256color", 256}, TermCase{"xterm", 8},
                      TermCase{"linux", 8}, TermCase{"screen", 8},
                      TermCase{"screen-256color", 256}, TermCase{"tmux-256color", 256},
                      TermCase{"rxvt-unicode-256color", 256}, TermCase{"xterm", 8, false},
                      TermCase{"screen", 8, false}),
    [](const auto& p) { return CaseName(p.param.term + (p.param.utf8 ? "" : "_C")); });

struct OutputModeCase {
  const char* stty;                     // the player's setting
  std::function<void(termios&)> apply;  // what it does to the modes
};

void PrintTo(const OutputModeCase& c, std::ostream* os) { *os << "stty " << c.stty; }

class PlayersOutputModes : public ::testing::TestWithParam<OutputModeCase> {};

// Whatever the player's terminal does to output (capitals, CR as LF, no CR
// at column 0, LF alone), the screen shows exactly the board, and the
// player's own modes are there again afterwards.
TEST_P(PlayersOutputModes, DrawTheScreenAsItIsAndComeBackAfter) {
  const OutputModeCase& c = GetParam();
  Options options = GameOptions();
  options.After(std::string("stty ") + c.stty);
  Session s(options);
  ASSERT_TRUE(AtEntry(s, kBank));
  s.WaitQuiet();
  EXPECT_TRUE(ScreenIs(s, BoardRows({"AB"}, 1)));
  s.Send(keys::kCtrlC);
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  termios players = s.TermiosAtStart();
  c.apply(players);
  EXPECT_TRUE(SameTermios(players, s.TermiosNow()));
  EXPECT_FALSE(s.AltScreen());
}

INSTANTIATE_TEST_SUITE_P(
    Stty, PlayersOutputModes,
    ::testing::Values(OutputModeCase{"olcuc", [](termios& m) { m.c_oflag |= OLCUC; }},
                      OutputModeCase{"ocrnl", [](termios& m) { m.c_oflag |= OCRNL; }},
                      OutputModeCase{"onocr", [](termios& m) { m.c_oflag |= ONOCR; }},
                      OutputModeCase{"onlret", [](termios& m) { m.c_oflag |= ONLRET; }},
                      OutputModeCase{"-onlcr", [](termios& m) { m.c_oflag &= ~tcflag_t{ONLCR}; }},
                      OutputModeCase{"tab3", [](termios& m) { m.c_oflag = (m.c_oflag & ~tcflag_t{TABDLY}) | TAB3; }},
                      OutputModeCase{"olcuc ocrnl onocr -onlcr", [](termios& m) {
                        m.c_oflag = (m.c_oflag | OLCUC | OCRNL | ONOCR) & ~tcflag_t{ONLCR};
                      }}),
    [](const auto& p) { return CaseName(p.param.stty); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

struct EndCase {
  const char* term;
  bool alternate;  // the type has an alternate screen
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.term; }

class EndOfTheGame : public ::testing::TestWithParam<EndCase> {};

// The end gives the screen back as the terminal type allows: where it has an
// alternate screen, the main screen as it was; where it has none, the screen
// cleared and the cursor at the top left, after a game and after the failure
// report alike (the report's line said again on the cleared screen).
TEST_P(EndOfTheGame, LeavesNoBoardBehind) {
  const EndCase& c = GetParam();
  {
    Options options = GameOptions();
    options.env["TERM"] = c.term;
    Session s(options);
    ASSERT_TRUE(StartGame(s, CarteBank()));
    ASSERT_TRUE(GiveUpAndEnd(s));
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_TRUE(TerminalGivenBack(s));
    EXPECT_EQ(s.AltScreenEverOn(), c.alternate);
    EXPECT_EQ(s.ScreenText(), Repeat(std::string(80, ' ') + "\n", 25));
    EXPECT_EQ(s.Cursor().row, 0);
    EXPECT_EQ(s.Cursor().col, 0);
  }
  Options options = GameOptions();
  options.env["TERM"] = c.term;
  Session s(options);
  ASSERT_TRUE(std::filesystem::create_directory(s.Dir() / "WORDS.DAT"));
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("Hit any key to return to system")) << s.ScreenText();
  ASSERT_TRUE(s.PressUntilExit("x")) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 255);
  const std::string screen = s.ScreenText();
  EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
  EXPECT_TRUE(std::regex_search(screen, std::regex(std::string("^\\s*\nPath/File access error") +
                                                   kReportTail + " *\nzenkapur: WORDS.DAT: Is a directory")))
      << screen;
}

INSTANTIATE_TEST_SUITE_P(Terms, EndOfTheGame,
                         ::testing::Values(EndCase{"xterm-256color", true}, EndCase{"linux", false},
                                           EndCase{"ansi", false}),
                         [](const auto& p) { return CaseName(p.param.term); });

}  // namespace
}  // namespace e2e
