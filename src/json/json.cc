/*
 * Writes JSON strings and object fields straight into text, in the order of the calls.
 */
#include "json/json.h"

Text JsonString(std::string_view text) {
  Text out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      out += "\\u";
      AppendDigits(out, byte, 4, 16);
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

JsonObject& JsonObject::Field(const char* name, int64_t value) {
  Text digits = value < 0 ? "-" : "";
  // Negated as unsigned, since INT64_MIN has no positive int64_t.
  AppendDigits(digits, value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), 1);
  return Raw(name, digits);
}

JsonObject& JsonObject::Raw(const char* name, std::string_view json) {
  // More than the opening brace means that a field came before.
  if (text_.size() > 1) text_ += ',';
  text_ += JsonString(name);
  text_ += ':';
  text_ += json;
  return *this;
}
