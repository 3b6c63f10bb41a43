// JSON written for the page: objects built field by field, arrays, numbers,
// booleans and strings. A string's bytes are UTF-8 and go as they are, but
// for the quote, the backslash and the control bytes (below 32), which are
// escaped, so that no text of the program can end a string or break the
// parse.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/text.h"

// `text` as a JSON string, quotes included.
Text JsonString(std::string_view text);

// An array of `count` values, value i written by `each(i)`.
template <typename Each>
Text JsonArray(int count, Each each) {
  Text out = "[";
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + Text(each(i));
  return out + "]";
}

class JsonObject {
 public:
  JsonObject& Field(const char* name, std::string_view value) { return Raw(name, JsonString(value)); }
  JsonObject& Field(const char* name, const char* value) { return Field(name, std::string_view(value)); }
  JsonObject& Field(const char* name, int64_t value);
  JsonObject& Field(const char* name, int value) { return Field(name, int64_t{value}); }
  JsonObject& Field(const char* name, bool value) { return Raw(name, value ? "true" : "false"); }
  // A value already written as JSON: an array, an object, null.
  JsonObject& Raw(const char* name, std::string_view json);
  // The object, closed.
  Text Done() const { return text_ + "}"; }

 private:
  Text text_ = "{";
};
