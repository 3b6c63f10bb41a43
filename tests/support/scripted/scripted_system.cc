#include "support/scripted/scripted_system.h"

#include <cmath>

bool ScriptedSystem::WritePlain(std::string_view text, bool line_end) {
  plain += text;
  if (line_end) plain += '\n';
  return true;
}

double ScriptedSystem::Now() { return std::fmod(clock, 86400.0); }
