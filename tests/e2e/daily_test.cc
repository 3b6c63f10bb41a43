// The word of the day on the real game: /daily plays today's word and leaves
// its summary on the ordinary screen; started again the same day it plays
// nothing and takes no screen; /share prints the summary as the locale and
// the output show it.
#include <ctime>
#include <filesystem>
#include <regex>

#include "daily/daily.h"
#include "e2e/checks.h"
#include "e2e/day.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const std::string kBank = "ABOUTCRANEHOUSELEVELRADIOWORLD";

// Text as the terminal shows it (which adds a CR to each LF) with LF alone.
std::string Unix(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The game's options in the folder and the home of the session `s`, whose
// home holds its folder.
Options As(const Session& s, std::vector<std::string> args) {
  Options options = GameOptions(std::move(args));
  options.dir = s.Dir().string();
  options.env["HOME"] = s.Dir().parent_path().string();
  return options;
}

// What a run that takes no screen prints, and how it ends.
std::string PlainRun(Options options) {
  Session s(options);
  if (!s.Start()) return "(did not start)";
  if (!s.WaitForExit()) return "(did not end)\n" + s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_FALSE(s.AltScreenEverOn());
  EXPECT_TRUE(TerminalGivenBack(s));
  return options.out == Stream::kTerminal ? s.Output() : s.StdoutBytes();
}

TEST(Daily, PlaysTodaysWordThenTakesNoScreenThatDay) {
  const int64_t day = Today();
  const std::string word = DayWord(kBank, day);
  const std::string number = "#" + std::to_string(day);
  Session s(GameOptions({"/daily"}));
  ASSERT_TRUE(StartGame(s, kBank));
  ASSERT_TRUE(Guess(s, 1, word == "ABOUT" ? "crane" : "about"));
  ASSERT_TRUE(Guess(s, 2, Lower(word)));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
  EXPECT_EQ(s.ExitCode(), 0);
  EXPECT_TRUE(TerminalGivenBack(s));
  // After the terminal is given back, the summary: two rows of marks.
  const std::string output = s.Output();
  ASSERT_NE(output.rfind("ZenKAPur #"), std::string::npos) << output;
  const std::string tail = output.substr(output.rfind("ZenKAPur #"));
  EXPECT_TRUE(tail.starts_with("ZenKAPur " + number + " 2/6\r\n")) << tail;
  EXPECT_TRUE(tail.ends_with("\r\n🟩🟩🟩🟩🟩\r\n")) << tail;

  // Again the same day: the result, the summary and the time to the next
  // word, as ordinary lines.
  const std::string again = PlainRun(As(s, {" /DAILY"}));
  const std::string head = "The word of the day " + number + " is done: won at try 2.\r\n\r\n" + tail + "\r\n";
  ASSERT_TRUE(again.starts_with(head)) << again;
  EXPECT_TRUE(std::regex_match(again.substr(head.size()),
                               std::regex("The next word comes in ([0-9]+ h( [0-9]+ min)?|[0-9]+ min)\\.\r\n")))
      << again;
  EXPECT_EQ(PlainRun(As(s, {"/share"})), tail);
  Options redirected = As(s, {"/daily"});
  redirected.out = Stream::kPipe;
  EXPECT_TRUE(PlainRun(redirected).starts_with(Unix(head))) << "LF alone where redirected";
}

// The day is done for the bank it was played with alone: in a folder of
// another bank its word still plays; then it is done in both.
TEST(Daily, DoneForTheBankItWasPlayedWith) {
  const std::string number = "#" + std::to_string(Today());
  Session s(GameOptions({"/daily"}));
  ASSERT_TRUE(StartGame(s, kBank));
  ASSERT_TRUE(GiveUpAndEnd(s));
  Options elsewhere = As(s, {"/daily"});
  elsewhere.dir = (s.Dir().parent_path() / "other").string();
  Session t(elsewhere);
  ASSERT_TRUE(StartGame(t, "HOUSELEVELRADIO"));
  ASSERT_TRUE(GiveUpAndEnd(t));
  for (const Session* played : {&s, &t}) {
    const std::string again = PlainRun(As(*played, {"/daily"}));
    EXPECT_TRUE(again.starts_with("The word of the day " + number + " is done: given up before a guess."))
        << again;
  }
}

// /share on the terminal and redirected, in UTF-8 and in the C locale.
TEST(Daily, ShareAsTheOutputShowsIt) {
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kTwoWords));
  ASSERT_TRUE(FirstGuessMisses(s));  // ABOUT missed: the secret is CRANE
  s.Send(keys::kEsc);
  ASSERT_TRUE(s.WaitForScreen(kGiveUp));
  s.Send("y");
  ASSERT_TRUE(s.WaitForScreen(kPlayAgain));
  s.Send("n");
  ASSERT_TRUE(s.WaitForExit());
  EXPECT_EQ(s.Output().find("ZenKAPur given up"), std::string::npos) << "an ordinary game leaves no summary";

  const std::string unicode = "ZenKAPur given up after 1 try\r\n🟨⬛⬛⬛⬛\r\n";
  const std::string ascii = "ZenKAPur given up after 1 try\r\n+....\r\n";
  EXPECT_EQ(PlainRun(As(s, {"/share"})), unicode);
  // Redirected, lines end as the system ends them.
  for (const Stream out : {Stream::kFile, Stream::kPipe}) {
    Options redirected = As(s, {"/Share"});
    redirected.out = out;
    EXPECT_EQ(PlainRun(redirected), Unix(unicode));
    redirected.env["LANG"] = "C";
    redirected.env["LC_ALL"] = "C";
    EXPECT_EQ(PlainRun(redirected), Unix(ascii));
  }
  Options c_locale = As(s, {"/share"});
  c_locale.env["LANG"] = "C";
  c_locale.env["LC_ALL"] = "C";
  EXPECT_EQ(PlainRun(c_locale), ascii);
}

}  // namespace
}  // namespace e2e
