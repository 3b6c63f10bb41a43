// zenkapur-bank: builds a word bank from a word list and checks a bank
// file against the conditions the game relies on. Uses the game's own text
// order, so a bank it builds or passes is one the game's search can use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_format.h"
#include "text/text.h"

namespace {

#ifdef _WIN32
// The C runtime's files are text files unless told otherwise, and it has no
// FIFOs, terminals or exec to guard against.
constexpr int kBinary = O_BINARY, kNonBlock = 0, kNoCtty = 0, kCloseOnExec = 0;
// The standard streams are already open, so O_BINARY cannot be given to open for them. In text
// mode the C runtime would rewrite line ends as bytes pass through.
void SetBinary(int fd) { _setmode(fd, O_BINARY); }
#else
// A zero flag adds nothing when or-ed in, so the open calls below can name the same flags on both
// platforms.
constexpr int kBinary = 0, kNonBlock = O_NONBLOCK, kNoCtty = O_NOCTTY, kCloseOnExec = O_CLOEXEC;
void SetBinary(int) {}
#endif

constexpr char kUsage[] =
    "Usage:\n"
    "  zenkapur-bank build [LIST] [-o FILE] [--lower-only]\n"
    "  zenkapur-bank check FILE\n"
    "  zenkapur-bank --help | --version\n"
    "\n"
    "build  reads a word list in ASCII or UTF-8, one word a line (LF, CR LF\n"
    "       or CR line ends), from LIST or, when LIST is missing or \"-\",\n"
    "       standard input; keeps the words of exactly five letters A-Z in\n"
    "       either case, upper-cases, sorts and de-duplicates them, and writes\n"
    "       the bank to FILE or, with no -o, standard output. More than 6553\n"
    "       words, or fewer than two, are refused and nothing is written. A\n"
    "       UTF-16 list is refused too: convert it to UTF-8 first.\n"
    "       --lower-only keeps only the words all in lower case a-z, leaving\n"
    "       out proper nouns and abbreviations.\n"
    "check  reports each condition of a correct bank that FILE breaks, with\n"
    "       the first offending entry and its offset. Exit status 0 for a\n"
    "       correct bank, 1 otherwise.\n";

// Kept apart from the 1 that Error returns, so a script can tell a mistyped command line from a
// bad list or bank.
constexpr int kUsageError = 2;

int UsageError(const std::string& message) {
  std::fprintf(stderr, "zenkapur-bank: %s\n%s", message.c_str(), kUsage);
  return kUsageError;
}

int Error(const std::string& message) {
  std::fprintf(stderr, "zenkapur-bank: %s\n", message.c_str());
  return 1;
}

// Reads errno, so it has to be called straight after the failing call, before a close or another
// library call can overwrite it.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Plain range tests, unlike isupper and islower, do not depend on the locale and give a defined
// answer for bytes above 0x7F where char is signed.
bool IsCapital(char ch) { return ch >= 'A' && ch <= 'Z'; }
bool IsSmall(char ch) { return ch >= 'a' && ch <= 'z'; }

// An entry as printable text: bytes outside printable ASCII as escapes.
std::string Quoted(std::string_view entry) {
  std::string out = "\"";
  for (const char ch : entry) {
    // Where char is signed, byte 0xE9 would be negative and print as more than two hex digits. As
    // an unsigned char it comes out as \xE9, which fits the eight-byte buffer with its final NUL.
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte > 0x7E) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Appends to out until end of file. A read interrupted by a signal is tried again; any other
// failure returns false with errno still set for SystemError, and out keeps what had arrived.
bool ReadAll(int fd, std::string& out) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(chunk, static_cast<size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data, as pipes often do, so what was accepted is dropped
    // and the loop goes on with the rest.
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// A list in UTF-16 would lose every word to the NUL bytes between its
// letters: told by its byte-order mark, or, without one, by a NUL byte in
// one of the first two places but not in both.
bool IsUtf16(std::string_view list) {
  if (list.starts_with("\xff\xfe") || list.starts_with("\xfe\xff")) return true;
  // "a" in UTF-16 is 61 00 or 00 61 by byte order, so just one of the two bytes is NUL. The size
  // test comes first to keep both indexes in range; an empty list is not UTF-16.
  return list.size() >= 2 && ((list[0] == '\0') != (list[1] == '\0'));
}

// The five-letter words of a list, upper-cased, in the bank's order, once each.
std::vector<std::string> BankWords(std::string_view list, bool lower_only) {
  std::vector<std::string> words;
  size_t start = 0;
  // Start may equal the size, which gives one last, empty line. "apple\r\nBread" is cut at 0 to 5,
  // then an empty line at 6 between CR and LF, then 7 to 12; start becomes 13 and the loop ends.
  // The empty lines fall to the length test.
  while (start <= list.size()) {
    size_t end = list.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view line = list.substr(start, end - start);
    start = end + 1;
    // Counts bytes, and nothing is trimmed: a word followed by a space has six and is dropped.
    // Four letters of which one takes two bytes in UTF-8 pass here but fail the letter test below.
    if (line.size() != kEntrySize) continue;
    // Has to look at the line before it is upper-cased: "Paris" is kept by default but dropped
    // with lower_only, and afterwards the two cases could not be told apart.
    const bool keep = lower_only ? std::all_of(line.begin(), line.end(), IsSmall)
                                 : std::all_of(line.begin(), line.end(),
                                               [](char ch) { return IsCapital(ch) || IsSmall(ch); });
    if (!keep) continue;
    std::string word(line);
    for (char& ch : word)
      if (IsSmall(ch)) ch = static_cast<char>(ch - 'a' + 'A');
    words.push_back(std::move(word));
  }
  // std::unique removes only neighbours, so the sort must come first, and both use CompareText so
  // that they agree on what is equal. "apple" and "Apple" are both "APPLE" by now and leave one
  // entry.
  std::sort(words.begin(), words.end(),
            [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  words.erase(std::unique(words.begin(), words.end(),
                          [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
              words.end());
  return words;
}

int Build(const std::vector<std::string>& args) {
  std::string list_path = "-";
  std::string out_path = "-";
  bool have_list = false;
  bool lower_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o") {
      // Steps onto the option's value, which is taken whatever it looks like: "-o -" means
      // standard output. As the last argument, -o has no value to take.
      if (++i == args.size()) return UsageError("-o needs a file name");
      out_path = args[i];
    } else if (arg == "--lower-only") {
      lower_only = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else if (have_list) {
      return UsageError("more than one word list: " + arg);
    } else {
      list_path = arg;
      // A flag rather than a test of list_path, since "-" is both the default and something the
      // user may give: "- words.txt" still counts as two lists.
      have_list = true;
    }
  }

  std::string list;
  if (list_path == "-") {
    SetBinary(STDIN_FILENO);
    if (!ReadAll(STDIN_FILENO, list)) return Error(SystemError("cannot read", "standard input"));
  } else {
    const int fd = open(list_path.c_str(), O_RDONLY | kBinary | kCloseOnExec);
    if (fd < 0) return Error(SystemError("cannot open", list_path));
    // The message is built before close, which could change errno.
    const std::string failure = ReadAll(fd, list) ? "" : SystemError("cannot read", list_path);
    close(fd);
    if (!failure.empty()) return Error(failure);
  }

  const std::string list_name = list_path == "-" ? "standard input" : list_path;
  if (IsUtf16(list))
    return Error(list_name + " is UTF-16 text; convert it to UTF-8 first "
                 "(iconv -f UTF-16 -t UTF-8); nothing written");
  // A UTF-8 byte-order mark would make the first word six bytes long.
  std::string_view text = list;
  if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);

  const std::vector<std::string> words = BankWords(text, lower_only);
  if (words.size() > kMostWords)
    return Error(std::to_string(words.size()) + " words, more than the " + std::to_string(kMostWords) +
                 " a bank holds; nothing written");
  if (words.size() < 2)
    return Error(std::to_string(words.size()) +
                 (words.size() == 1 ? " word" : " words") + ", a bank needs at least two; nothing written");

  std::string bank;
  bank.reserve(words.size() * kEntrySize);
  // The words are joined with no separator; a reader finds them by cutting every kEntrySize bytes,
  // which is why BankWords lets no other length through.
  for (const std::string& word : words) bank += word;

  if (out_path == "-") {
    SetBinary(STDOUT_FILENO);
    if (!WriteAll(STDOUT_FILENO, bank)) return Error(SystemError("cannot write", "standard output"));
    return 0;
  }
  // Opened only once the list has been read in full and has passed the tests above. O_TRUNC
  // empties an existing file, so opening sooner would destroy it even when the list is then
  // refused.
  const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kBinary | kCloseOnExec, 0666);
  if (fd < 0) return Error(SystemError("cannot create", out_path));
  std::string failure = WriteAll(fd, bank) ? "" : SystemError("cannot write", out_path);
  // Some systems report a failed write only at close, so its result counts too. Close stands first
  // in the condition so that it runs in either case, and an earlier write failure keeps its own
  // message.
  if (close(fd) != 0 && failure.empty()) failure = SystemError("cannot write", out_path);
  return failure.empty() ? 0 : Error(failure);
}

// Walks the file entry by entry, as the game cuts it, and keeps the first
// offence against each condition.
struct BankCheck {
  uint64_t length = 0;
  // Where the entry now being gathered starts; length counts the bytes taken so far, so the two
  // differ while an entry is incomplete.
  uint64_t entry_offset = 0;
  std::string entry;
  std::string previous;

  bool bad_byte_seen = false;
  unsigned char bad_byte = 0;
  uint64_t bad_byte_offset = 0;
  std::string bad_byte_report;
  std::string order_report;
  std::string past_limit_entry;

  // Takes the file one byte at a time, so an entry may straddle two reads. The first bad byte is
  // only noted here, since its report quotes the whole entry and must wait for EndEntry.
  void Take(char ch) {
    if (!bad_byte_seen && !IsCapital(ch)) {
      bad_byte_seen = true;
      bad_byte = static_cast<unsigned char>(ch);
      bad_byte_offset = length;
    }
    entry += ch;
    ++length;
    if (entry.size() == kEntrySize) EndEntry();
  }

  // Called by Take for each full entry, and once more by Check for a short one at the end of the
  // file. An empty report string means that no such offence has been found yet.
  void EndEntry() {
    if (bad_byte_seen && bad_byte_report.empty()) {
      char text[96];
      std::snprintf(text, sizeof text, "byte 0x%02X at offset %" PRIu64 " is not a capital A-Z, in entry ",
                    bad_byte, bad_byte_offset);
      bad_byte_report = text + Quoted(entry) + " at offset " + std::to_string(entry_offset);
    }
    // The first entry has nothing before it to compare with. Equal neighbours are not out of
    // order.
    if (entry_offset > 0 && order_report.empty() && CompareText(previous, entry) > 0)
      order_report = "out of order: entry " + Quoted(entry) + " at offset " + std::to_string(entry_offset) +
                     " comes after " + Quoted(previous) + " at offset " +
                     std::to_string(entry_offset - kEntrySize);
    // Relies on kLongestBank being a multiple of kEntrySize, so that an entry starts exactly there
    // in a file that runs past it.
    if (entry_offset == kLongestBank) past_limit_entry = entry;
    // The finished entry becomes previous, for the next comparison and for Findings, while entry
    // gets the old buffer back to be cleared and filled again.
    previous.swap(entry);
    entry.clear();
    entry_offset += kEntrySize;
  }

  // Call it only after a short last entry has been closed with EndEntry, because it quotes that
  // entry from previous. For 12 bytes the remainder is 2, so the short entry is reported at offset
  // 10.
  std::vector<std::string> Findings() const {
    std::vector<std::string> findings;
    if (length % kEntrySize != 0)
      findings.push_back("length " + std::to_string(length) + " is not a multiple of 5: short last entry " +
                         Quoted(previous) + " at offset " + std::to_string(length - length % kEntrySize));
    if (!bad_byte_report.empty()) findings.push_back(bad_byte_report);
    if (!order_report.empty()) findings.push_back(order_report);
    const uint64_t words = length / kEntrySize;
    if (words < 2)
      findings.push_back("holds " + std::to_string(words) + (words == 1 ? " word" : " words") +
                         ", fewer than the two a bank needs");
    if (length > kLongestBank)
      findings.push_back("length " + std::to_string(length) + " is more than " + std::to_string(kLongestBank) +
                         " bytes: entry " + Quoted(past_limit_entry) + " at offset " +
                         std::to_string(kLongestBank) + " is past the last a bank holds");
    return findings;
  }
};

int Check(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("check takes one file");
  const std::string& path = args[0];
  // Read only, and never waiting on a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | kBinary | kNonBlock | kNoCtty | kCloseOnExec);
  if (fd < 0) return Error(SystemError("cannot open", path));
  struct stat info;
  // Asks about the open descriptor, not the path, so the file examined is the one that will be
  // read. Directories, FIFOs and devices are turned away before the first read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Error(path + " is not a regular file");
  }

  BankCheck check;
  char chunk[65535];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::string message = SystemError("cannot read", path);
      close(fd);
      return Error(message);
    }
    for (ssize_t i = 0; i < got; ++i) check.Take(chunk[i]);
  }
  close(fd);
  // Bytes left over after the last full entry are still in entry; closing it checks them as well
  // and moves them to where Findings looks.
  if (!check.entry.empty()) check.EndEntry();

  const std::vector<std::string> findings = check.Findings();
  // Findings are the command's result and go to standard output, while failures to open or read go
  // to standard error through Error.
  for (const std::string& finding : findings) std::printf("%s: %s\n", path.c_str(), finding.c_str());
  if (!findings.empty()) return 1;
  std::printf("%s: a correct bank of %" PRIu64 " words\n", path.c_str(), check.length / kEntrySize);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Looks at every argument before any command runs, so --help wins wherever it stands, even after
  // "build -o".
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("zenkapur-bank " ZENKAPUR_VERSION);
      return 0;
    }
  }
  if (args.empty()) return UsageError("no command");
  // A copy, because erasing the first element would leave a reference to it naming the next
  // argument.
  const std::string command = args.front();
  args.erase(args.begin());
  if (command == "build") return Build(args);
  if (command == "check") return Check(args);
  if (command.size() > 1 && command[0] == '-') return UsageError("unknown option " + command);
  return UsageError("unknown command " + command);
}
