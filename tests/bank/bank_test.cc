// The bank in memory: text order, the draw of the secret and the look-up.
#include <algorithm>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/report.h"
#include "support/screen_text.h"

namespace {

// The fractions are k / 2^24 with k from 0 to 16777215. A float holds each of them exactly, so the
// tables below can name the very step where an index changes.
constexpr float kStep = 1.0f / 16777216.0f;
constexpr float kLargestFraction = 16777215 * kStep;

// Reduces a comparison to -1, 0 or 1, so the tests rely on the sign of CompareText and not on its
// size.
int Sign(int x) { return (x > 0) - (x < 0); }

TEST(CompareText, BytesUnsignedOverTheShorterLengthThenShorterFirst) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"ABC", "ABCDE", -1},
      {"ABCDE", "ABC", 1},
      {"Z", "a", -1},  // capitals before lower case
      {"ABACK", "ABASE", -1},
      {"ABACK", "ABACK", 0},
      {"", "", 0},
      {"", "A", -1},
      {"\x7F", "\x80", -1},  // unsigned: 0x80 is not negative
      {"\xFF", "A", 1},
      {std::string("A\0B", 3), std::string("A\0C", 3), -1},  // not a C string
      {"\r\n", "ZONAL", -1},
  };
  // Each pair is also compared the other way round, which must give the opposite sign.
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareText(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CompareText(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(DrawIndex, IsTheFloorOfRTimesTheWords) {
  struct Case {
    float r;
    size_t words;
    int index;
  };
  // For three words the index changes where 3k passes a multiple of 16777216: 3 * 5592405 =
  // 16777215 still gives 0, and 3 * 5592406 = 16777218 gives 1.
  const Case cases[] = {
      {0.0f, 3, 0},
      {5592405 * kStep, 3, 0},  // just below 1/3
      {5592406 * kStep, 3, 1},  // just above
      {0.5f, 3, 1},
      {11184810 * kStep, 3, 1},  // just below 2/3
      {11184811 * kStep, 3, 2},
      {kLargestFraction, 3, 2},  // the last word can be drawn
      {0.0f, 1, 0},
      {kLargestFraction, 1, 0},
      {0.0f, 6553, 0},
      {0.5f, 6553, 3276},
      {kLargestFraction, 6553, 6552},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DrawIndex(c.r, c.words), c.index) << "r=" << c.r << " words=" << c.words;
}

// Runs through all 2^24 fractions. They seldom divide evenly, so the counts may differ by one:
// with 6553 words, 1536 words come up 2561 times and the rest 2560 times.
TEST(DrawIndex, EveryWordIsEquallyLikelyOverAllFractions) {
  for (const size_t words : {size_t{3}, size_t{4685}, size_t{6553}}) {
    std::vector<uint32_t> hits(words);
    uint32_t outside = 0;
    for (uint32_t step = 0; step < (1u << 24); ++step) {
      const int index = DrawIndex(static_cast<float>(step) * kStep, words);
      // An index out of range is counted apart, because using it on `hits` would reach outside the
      // vector.
      if (index < 0 || static_cast<size_t>(index) >= words)
        ++outside;
      else
        ++hits[static_cast<size_t>(index)];
    }
    EXPECT_EQ(outside, 0u) << words << " words";
    const auto [fewest, most] = std::minmax_element(hits.begin(), hits.end());
    EXPECT_LE(*most - *fewest, 1u) << words << " words";
  }
}

class PickSecretTest : public ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    system.redirected = true;
  }
  // Sets the bank as a load would, without a file. 15 bytes give a last index of 2, 17 bytes give
  // 3. The size is made an int before the subtraction, so an empty bank gives -1 / 5 = 0 instead
  // of a huge unsigned number.
  static void Bank(const std::string& bytes) {
    WordBank.BankText = bytes;
    WordBank.LastIndex = static_cast<int16_t>((static_cast<int>(bytes.size()) - 1) / 5);
  }
};

// The odd bytes lie just outside the letter ranges: { after z, ` before a, @ before A and [ after
// Z must stay as they are. The fourth fraction is never used; it shows that three calls take
// three.
TEST_F(PickSecretTest, TakesOneFractionPerCallAndUpperCasesLettersOnly) {
  Bank("a{z`\xE1" "Zz@[y" "ABACK");
  device.fractions = {0.0f, 0.5f, kLargestFraction, 0.25f};
  EXPECT_EQ(PickSecret(), "A{Z`\xE1");
  EXPECT_EQ(device.fractions.size(), 3u);
  EXPECT_EQ(PickSecret(), "ZZ@[Y");
  EXPECT_EQ(PickSecret(), "ABACK");
  EXPECT_EQ(device.fractions.size(), 1u);
}

// The 17 bytes have a last index of 3, but that entry is only CR LF. The draw counts whole words,
// 17 / 5 = 3, so the largest fraction still gives index 2.
TEST_F(PickSecretTest, AShortLastEntryIsNeverDrawn) {
  Bank("ABACKABASEZONAL\r\n");
  device.fractions = {kLargestFraction};
  EXPECT_EQ(PickSecret(), "ZONAL");
}

TEST_F(PickSecretTest, ABankWithoutAWholeWordEndsWithTheFailureReport) {
  for (const std::string bytes : {"", "ABCD"}) {
    Bank(bytes);
    system.plain.clear();
    device.fractions = {0.5f};
    try {
      PickSecret();
      ADD_FAILURE() << "a secret from " << bytes.size() << " bytes";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 255);
    }
    EXPECT_EQ(system.plain, ReportOf("No words in WORDS.DAT", BankFailPlace::kEmpty));
#if defined(__EMSCRIPTEN__)
    const Text hint;  // the page offers the site's bank instead of a tool
#else
    const Text hint = "; zenkapur-bank build makes a bank";
#endif
    EXPECT_EQ(FailureReason(), "WORDS.DAT: no words in its " + std::to_string(bytes.size()) + " bytes" + hint);
  }
}

// Every other five-letter word from AAAAA on, so that each missing word lies
// between two present ones.
std::string LargestBank(std::vector<std::string>* absent) {
  std::string bank;
  // n is written in base 26, so the words come out in ascending order, which the look-up needs.
  for (int n = 0; n < 2 * 6553; ++n) {
    std::string word(5, 'A');
    for (int i = 4, rest = n; i >= 0; --i, rest /= 26) word[static_cast<size_t>(i)] = static_cast<char>('A' + rest % 26);
    if (n % 2 == 0)
      bank += word;
    else
      absent->push_back(word);
  }
  return bank;
}

// Halving 6553 entries takes at most 13 steps, as 2^12 = 4096 is too few and 2^13 = 8192 is
// enough.
TEST(FindWord, TheLargestBankFindsEveryWordWithin13Probes) {
  std::vector<std::string> absent;
  WordBank.BankText = LargestBank(&absent);
  WordBank.LastIndex = 6552;
  ASSERT_EQ(WordBank.BankText.size(), 32765u);
  int most = 0;
  for (int16_t k = 0; k <= 6552; ++k) {
    int probes = 0;
    ASSERT_EQ(FindWord(WordBank.BankText.substr(5 * static_cast<size_t>(k), 5), &probes), k);
    most = std::max(most, probes);
  }
  for (const std::string& word : absent) {
    int probes = 0;
    ASSERT_EQ(FindWord(word, &probes), -1) << word;
    most = std::max(most, probes);
  }
  EXPECT_LE(most, 13);
}

// A last index of 0 still leaves one entry to look at, so the empty text is compared once before
// the search gives up.
TEST(FindWord, AnEmptyBankProbesTheEmptyTextOnce) {
  WordBank.BankText.clear();
  WordBank.LastIndex = 0;
  int probes = 0;
  EXPECT_EQ(FindWord("ABACK", &probes), -1);
  EXPECT_EQ(probes, 1);
}

}  // namespace
