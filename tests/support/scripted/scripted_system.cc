/*
 * Ordinary output gathers in one string, and time wraps to 0 at midnight.
 */
#include "support/scripted/scripted_system.h"

#include <cmath>

bool ScriptedSystem::WritePlain(std::string_view text, LineEnd end) {
  plain += text;
  if (end != LineEnd::kNone) plain += '\n';
  return true;
}

double ScriptedSystem::Now() { return std::fmod(clock, 86400.0); }
