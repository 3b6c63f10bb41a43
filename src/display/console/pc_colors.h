// How the 16 PC text colours are shown on a terminal with 256 colours.
#pragma once

// The entries of the 256-colour table nearest to the PC's own colours (by
// RGB distance), from the 6 x 6 x 6 cube and the grey ramp only: entries
// 0-15 are what the theme makes of them.
inline constexpr short kNearest256[16] = {16,  19,  34,  37,  124, 127, 130, 248,
                                          240, 63,  83,  87,  203, 207, 227, 231};
