#pragma once
// Small numeric helpers shared by the graphics modules.
#include <cmath>
#include <cstdint>

// Nearest integer, halves to even, saturating instead of overflowing.
inline int RoundInt(double v) {
  if (!(v == v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

// A script flag: true from 0.5 up.
inline bool IsTrue(double v) { return v >= 0.5; }
