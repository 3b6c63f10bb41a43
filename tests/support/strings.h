// Small text helpers for the tests' expected screens and inputs.
#pragma once

#include <string>
#include <string_view>

// `piece` n times over.
inline std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}
