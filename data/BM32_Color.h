#pragma once
// Script colours (red in the low byte) and their hue, saturation and value,
// each on a scale of 0 to 255.
#include <cstdint>

// red + green * 256 + blue * 65536, with no limit on any part.
int64_t ColorMakeRGB(int64_t red, int64_t green, int64_t blue);
// Hue, saturation and value bytes to a colour.
int ColorFromHSV(uint8_t hue, uint8_t saturation, uint8_t value);
// The three parts of the low 24 bits of a colour.
int ColorGetHue(int64_t colour);
int ColorGetSaturation(int64_t colour);
int ColorGetValue(int64_t colour);
// Byte-wise mix: amount 0 gives col1, 1 gives col2; outside that range the
// mix extrapolates and each byte wraps.
int ColorMerge(int64_t col1, int64_t col2, double amount);
// Nearest 64-bit integer of a script real, halves to even; saturates.
int64_t ColorRound(double v);
