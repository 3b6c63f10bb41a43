// The word bank. WORDS.DAT is loaded with one read into one text of its
// final size; entries are cut out of that text when needed, and no table of
// words is built. The file itself is read by the system (system.h).
#include "bank/bank.h"

#include <cstring>
#include <string>

#include "bank/bank_format.h"
#include "control/state/state.h"
#include "system/system.h"

CONSTANT_INIT WordBankRecord WordBank;

namespace {

constexpr uint64_t kFractionSteps = uint64_t{1} << 24;

std::string_view Entry(std::string_view bank, int index) {
  const size_t start = static_cast<size_t>(index) * kEntrySize;
  if (start >= bank.size()) return {};
  return bank.substr(start, kEntrySize);
}

FailPlace PlaceOf(BankStep step) {
  switch (step) {
    case BankStep::kPath:
      return BankFailPlace::kPath;
    case BankStep::kOpen:
      return BankFailPlace::kOpen;
    case BankStep::kCreate:
      return BankFailPlace::kCreate;
    case BankStep::kStat:
      return BankFailPlace::kStat;
    case BankStep::kSize:
      return BankFailPlace::kSize;
    default:
      return BankFailPlace::kRead;
  }
}

// The bank's bytes as the system read them; what it refused ends the
// program with the failure report.
Text BankBytes(BankFile file) {
  if (file.failed != BankStep::kNone) {
    if (file.failed == BankStep::kSize)
      file.reason += "; a bank holds at most " + std::to_string(kLongestBank);
    LeaveFailureReason(file.reason);
    FailureReport(file.text, PlaceOf(file.failed));
  }
  return std::move(file.bytes);
}

Text ReadBankFile() { return BankBytes(CurrentSystem().ReadBankFile(kLongestBankText)); }

}  // namespace

// Never inlined: the browser build catches exceptions in the functions it
// names alone (cmake/web.cmake).
[[gnu::noinline]] BankRead ReadWordBankAhead() {
  BankRead read;
  const FailureHold hold;
  try {
    read.text = ReadBankFile();
  } catch (HeldFailure& failure) {
    read.failure = std::move(failure);
  }
  return read;
}

void LoadWordBank(std::optional<BankRead> ahead) {
  if (ahead && ahead->failure) FailureReport(ahead->failure->text, ahead->failure->place);
  Text text = ahead ? std::move(ahead->text) : ReadBankFile();
  const auto length = static_cast<int32_t>(text.size());
  WordBank.BankText = std::move(text);
  WordBank.LastIndex = static_cast<int16_t>((length - 1) / static_cast<int32_t>(kEntrySize));

  Praise[0] = "Genius";
  Praise[1] = "Magnificent";
  Praise[2] = "Impressive";
  Praise[3] = "Splendid";
  Praise[4] = "Great";
  Praise[5] = "Phew";
}

namespace {

#if defined(__EMSCRIPTEN__)
// A browser's player has no tool at hand: the page offers the site's bank.
constexpr char kMakeABank[] = "";
#else
constexpr char kMakeABank[] = "; zenkapur-bank build makes a bank";
#endif

}  // namespace

int DrawIndex(float r, size_t whole_words) {
  uint64_t steps = 0;
  if (r >= 1.0f)
    steps = kFractionSteps - 1;
  else if (r > 0.0f)  // also keeps a NaN at 0
    steps = static_cast<uint64_t>(r * static_cast<float>(kFractionSteps));
  return static_cast<int>((steps * whole_words) >> 24);
}

size_t WholeWords() {
  const size_t whole_words = WordBank.BankText.size() / kEntrySize;
  if (whole_words == 0) {
    LeaveFailureReason(Text(kBankName) + ": no words in its " + std::to_string(WordBank.BankText.size()) +
                       " bytes" + kMakeABank);
    FailureReport("No words in WORDS.DAT", BankFailPlace::kEmpty);
  }
  return whole_words;
}

Text PickSecret() {
  const float r = RandomFraction();
  const size_t whole_words = WholeWords();
  return UpperCased(Text(Entry(WordBank.BankText, DrawIndex(r, whole_words))));
}

int16_t FindWord(std::string_view word, int* probes) {
  int16_t lo = 0;
  int16_t hi = WordBank.LastIndex;
  int16_t result = -1;
  int count = 0;
  while (hi >= lo) {
    const auto mid = static_cast<int16_t>((lo + hi) / 2);
    ++count;
    const int order = CompareText(word, Entry(WordBank.BankText, mid));
    if (order > 0) {
      lo = static_cast<int16_t>(mid + 1);
    } else if (order < 0) {
      hi = static_cast<int16_t>(mid - 1);
    } else {
      result = mid;
      break;
    }
  }
  if (probes) *probes = count;
  return result;
}
