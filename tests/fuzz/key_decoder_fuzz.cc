// Arbitrary terminal input, split at arbitrary moments, into the key decoder.
// The first byte picks the terminal family and the locale; then each chunk
// is a length byte, a delay byte and that many bytes of input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "display/console/terminal/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TermFamily families[] = {TermFamily::kXterm, TermFamily::kDec, TermFamily::kLinux};
  KeyDecoder decoder(families[data[0] % 3], (data[0] & 4) == 0);
  if (data[0] & 8) decoder.AddTerminfoKey("kf1", "\x1b[11~");
  std::vector<Text> keys;
  int64_t now = 0;
  size_t i = 1;
  while (i + 2 <= size) {
    const size_t length = data[i];
    now += data[i + 1];
    i += 2;
    const size_t take = length < size - i ? length : size - i;
    decoder.Expire(now, keys);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), take), now, keys);
    i += take;
    const int wait = decoder.MsToExpiry(now);
    if (wait < -1 || wait > kEscDelayMs) std::abort();
  }
  decoder.Expire(now + kEscDelayMs, keys);
  if (decoder.MsToExpiry(now + kEscDelayMs) != -1) std::abort();
  for (const Text& key : keys) {
    // One character for a key with a code, code 0 and a scan code otherwise.
    if (key.empty() || key.size() > 2) std::abort();
    if (key.size() == 2 && key[0] != '\0') std::abort();
    if (key.size() == 1 && key[0] == '\0') std::abort();
  }
  return 0;
}
