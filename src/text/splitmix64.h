// splitmix64, the one step of both the console's seeding of its random
// source and the fixed order of the days' words (daily.h, where the step is
// written out): state += 0x9E3779B97F4A7C15, then the mix of the new state.
#pragma once

#include <cstdint>

inline uint64_t SplitMix64(uint64_t& state) {
  state += 0x9E3779B97F4A7C15u;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}
