// Guess entry on a real terminal: letters into the row in play, the editing
// keys, keys that must leave no trace and the rejection flash (the give-up
// prompt is in shared_play.cc). The bank holds CRANE alone, so the secret is
// known.
#include "e2e/play.h"

namespace e2e {
namespace {

const std::string kBank = "CRANE";

struct TypeCase {
  const char* name;
  std::string keys;  // sent in one write
  // The row as it ends; never an intermediate state of `keys`, so reaching
  // it means every key has been handled.
  std::string row;
};

// Cases played one after another in one game, the row emptied in between.
struct TypeGroup {
  const char* name;
  std::vector<TypeCase> cases;
};

void PrintTo(const TypeGroup& g, std::ostream* os) { *os << g.name; }

std::string AroundKey(std::string_view key) { return "ab" + std::string(key) + "c"; }

class Typing : public ::testing::TestWithParam<TypeGroup> {};

TEST_P(Typing, ShowsOnlyTheLettersKept) {
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kBank));
  for (const TypeCase& c : GetParam().cases) {
    SCOPED_TRACE(c.name);
    s.Send(c.keys);
    ASSERT_TRUE(WaitForEntry(s, 1, c.row));
    s.WaitQuiet(Duration{300});
    // Nothing anywhere else: no stray character, no message, no prompt.
    EXPECT_TRUE(ScreenIs(s, BoardRows({c.row}, 1)));
    EXPECT_EQ(RowColors(s, 1), std::vector<int>(5, 15));
    EXPECT_EQ(RowColors(s, 2), std::vector<int>(5, 7));
    EXPECT_FALSE(s.Exited());
    ASSERT_TRUE(ClearEntry(s, 1));
  }
}

// DEL and BS are written in octal, which ends after three digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        TypeGroup{"editing",
                  {
                      {"lower_and_upper_case", "aBc", "ABC"},
                      {"five_letters", "crane", "CRANE"},
                      // A sixth letter kept out of sight would come back after Backspace.
                      {"sixth_letter_ignored", "abcdef\177x", "ABCDX"},
                      {"del_removes_last", "abc\177d", "ABD"},
                      {"bs_removes_last", "abc\010d", "ABD"},
                      {"backspace_on_empty_row", "\177\010\177a", "A"},
                      {"backspace_to_empty_and_on", "ab\177\177\177c", "C"},
                      {"enter_with_three_letters", "abc\rd", "ABCD"},
                      {"enter_with_none", "\r\ra", "A"},
                  }},
        TypeGroup{"not_letters",
                  {
                      {"digits_blank_punctuation_tab", "a1 .;'\t-b", "AB"},
                      {"control_codes", "a\001\002\004\013\014\016\177bc", "BC"},
                      {"letters_beyond_ascii", "aéÄ€b", "AB"},
                      {"shift_tab", AroundKey("\x1b[Z"), "ABC"},
                      {"shift_f2", AroundKey("\x1b[1;2Q"), "ABC"},
                      {"ctrl_right", AroundKey("\x1b[1;5C"), "ABC"},
                      {"ctrl_delete", AroundKey("\x1b[3;5~"), "ABC"},
                      // Ignored keys take no place: the row still fills to five.
                      {"keys_between_all_five", "a\x1b[Ab\x1bOQc\x1b[15~d\x1b[3~e", "ABCDE"},
                  }},
        TypeGroup{"cursor_and_editing_keys",
                  {
                      {"up", AroundKey(keys::kUp), "ABC"},
                      {"down", AroundKey(keys::kDown), "ABC"},
                      {"left", AroundKey(keys::kLeft), "ABC"},
                      {"right", AroundKey(keys::kRight), "ABC"},
                      {"up_application_mode", AroundKey("\x1bOA"), "ABC"},
                      {"home", AroundKey("\x1b[H"), "ABC"},
                      {"end", AroundKey("\x1b[F"), "ABC"},
                      {"home_vt220", AroundKey("\x1b[1~"), "ABC"},
                      {"insert", AroundKey("\x1b[2~"), "ABC"},
                      {"delete", AroundKey("\x1b[3~"), "ABC"},
                      {"page_up", AroundKey("\x1b[5~"), "ABC"},
                      {"page_down", AroundKey("\x1b[6~"), "ABC"},
                  }},
        TypeGroup{"function_keys",
                  {
                      {"f2", AroundKey(keys::kF2), "ABC"},
                      {"f3", AroundKey("\x1bOR"), "ABC"},
                      {"f4", AroundKey("\x1bOS"), "ABC"},
                      {"f5", AroundKey("\x1b[15~"), "ABC"},
                      {"f6", AroundKey("\x1b[17~"), "ABC"},
                      {"f7", AroundKey("\x1b[18~"), "ABC"},
                      {"f8", AroundKey("\x1b[19~"), "ABC"},
                      {"f9", AroundKey("\x1b[20~"), "ABC"},
                      {"f10", AroundKey("\x1b[21~"), "ABC"},
                      {"f11", AroundKey("\x1b[23~"), "ABC"},
                      {"f12", AroundKey("\x1b[24~"), "ABC"},
                  }}),
    [](const auto& p) { return std::string(p.param.name); });

// Five letters the bank lacks: the message flashes on the message line and
// the letters stay for editing; keys typed during the flash are kept.
TEST(NotInBank, FlashesAndKeepsTheLetters) {
  Session s(GameOptions());
  ASSERT_TRUE(StartGame(s, kBank));
  s.Send("abcde");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABCDE"));
  const size_t from = s.Output().size();
  s.Send(keys::kEnter);
  ASSERT_TRUE(s.WaitForText(kNotInBank)) << s.ScreenText();
  // Past the flash: the last step leaves the message up.
  s.WaitQuiet(Duration{700});
  EXPECT_EQ(s.GameSpan(23, 1, 40), Padded("  " + std::string(kNotInBank), 40));
  for (int col = 3; col <= 19; ++col) EXPECT_EQ(s.GameCell(23, col).fg, 7) << "column " << col;
  EXPECT_TRUE(WaitForEntry(s, 1, "ABCDE"));
  // Written, erased and written again, whatever was read in between.
  const std::string flash = s.Output().substr(from);
  size_t shown = 0;
  for (size_t at = flash.find("bank!"); at != std::string::npos; at = flash.find("bank!", at + 1))
    ++shown;
  EXPECT_GE(shown, 2u) << "the message never went away and came back";

  // Editing leaves the message alone.
  s.Send("\177x");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABCDX"));
  s.WaitQuiet(Duration{300});
  EXPECT_EQ(s.GameSpan(23, 3, 17), kNotInBank);

  // Enter right away: the flash again, then the keys typed during it.
  s.Send("\r\177\177yz");
  ASSERT_TRUE(WaitForEntry(s, 1, "ABCYZ"));
  s.WaitQuiet(Duration{700});
  std::vector<std::string> want = BoardRows({"ABCYZ"}, 1);
  want[22] = Padded("  " + std::string(kNotInBank), 40);
  EXPECT_TRUE(ScreenIs(s, want));
  EXPECT_FALSE(s.Exited());
}

}  // namespace
}  // namespace e2e
