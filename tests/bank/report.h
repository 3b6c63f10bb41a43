// The failure report as the scripted device receives it, for bank tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "display/console/console.h"

inline std::string ReportOf(std::string_view text, FailPlace place) {
  const auto code = static_cast<uint32_t>(place);
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", code >> 16, code & 0xFFFF);
  return "\n" + std::string(text) + " in module ZENKAPUR at address " + address + "\n";
}
