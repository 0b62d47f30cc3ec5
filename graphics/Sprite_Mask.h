#pragma once
// A collision mask: one boolean per image pixel plus the box of its set cells.
#include <cstdint>
#include <vector>

struct RRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
  bool operator==(const RRect&) const = default;
};

struct TMask {
  int i_w = 0;
  int i_h = 0;
  std::vector<uint8_t> i_mask;  // column first: cell [x][y] at x * i_h + y
  RRect i_bbox;

  void Create(int w, int h) {
    i_w = w > 0 ? w : 0;
    i_h = h > 0 ? h : 0;
    i_mask.assign(static_cast<size_t>(i_w) * i_h, 0);
    i_bbox = RRect{};
  }
  bool Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= i_w || y >= i_h) return false;
    return i_mask[static_cast<size_t>(x) * i_h + y] != 0;
  }
  void Set(int x, int y, bool v) {
    if (x < 0 || y < 0 || x >= i_w || y >= i_h) return;
    i_mask[static_cast<size_t>(x) * i_h + y] = v ? 1 : 0;
  }
};
