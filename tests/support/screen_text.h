#pragma once
#include <string>
// Placeholder; filled with the display tests.
