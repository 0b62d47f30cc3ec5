#pragma once
// An integer rectangle with inclusive edges, shared by bitmaps and collision masks.

struct RRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  bool operator==(const RRect&) const = default;
};
