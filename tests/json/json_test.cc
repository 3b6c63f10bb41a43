/*
 * Pins the exact text of the JSON writers: strings through a table of inputs and expected
 * literals, objects and arrays by comparing whole results, so field order, spacing and the case of
 * hex digits all count.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct StringCase {
  std::string text;
  std::string json;
};

TEST(JsonString, EscapesQuotesBackslashesAndControlBytesOnly) {
  std::vector<StringCase> cases = {
      {"", R"("")"},
      {"Guess 1/6", R"("Guess 1/6")"},
      {"say \"no\"", R"("say \"no\"")"},
      {"C:\\ZenKAPur\\", R"("C:\\ZenKAPur\\")"},
      {"\\\"", R"("\\\"")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"line\nnext\r\n", R"("line\u000anext\u000d\u000a")"},
      {"\x7f", "\"\x7f\""},                      // DEL is no control byte to JSON
      {"\xc3\xa9t\xc3\xa9 \xe2\x96\x88", "\"\xc3\xa9t\xc3\xa9 \xe2\x96\x88\""},  // UTF-8 as it is
      {"\x80\xff", "\"\x80\xff\""},              // any byte above 127 too
      {"\t\"\\\x1f", R"("\u0009\"\\\u001f")"},
  };
  // Every control byte, alone and between letters.
  const char* const hex = "0123456789abcdef";
  for (int byte = 0; byte < 0x20; ++byte) {
    const std::string escaped = std::string("\\u00") + hex[byte >> 4] + hex[byte & 15];
    cases.push_back({std::string(1, static_cast<char>(byte)), "\"" + escaped + "\""});
    cases.push_back({"x" + std::string(1, static_cast<char>(byte)) + "y", "\"x" + escaped + "y\""});
  }
  for (const StringCase& c : cases) {
    // Prints the input with its control bytes escaped, so a failing case can be told apart.
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

TEST(JsonObject, WritesFieldsInOrderWithTheirValues) {
  // Raw text goes in unquoted, while a string Field is quoted and escaped. The value of "low"
  // needs more than 32 bits, so narrowing would show. The array's callback gets 0, 1, 2 and yields
  // 0, 2, 4.
  const Text json = JsonObject()
                        .Field("played", int64_t{12})
                        .Field("low", int64_t{-9000000000})
                        .Field("kept", false)
                        .Field("why", "full \"now\"")
                        .Raw("wonAt", JsonArray(3, [](int i) { return std::to_string(i * 2); }))
                        .Raw("none", "null")
                        .Raw("inner", JsonObject().Field("a", 1).Done())
                        .Done();
  EXPECT_EQ(json, R"({"played":12,"low":-9000000000,"kept":false,"why":"full \"now\"",)"
                  R"("wonAt":[0,2,4],"none":null,"inner":{"a":1}})");
  EXPECT_EQ(JsonObject().Done(), "{}");
  // With a count of zero, nothing from the callback may appear.
  EXPECT_EQ(JsonArray(0, [](int) { return "x"; }), "[]");
}

}  // namespace
