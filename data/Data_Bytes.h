#pragma once
// Little-endian integers in byte buffers: the byte order of every file format
// of the runner (game blocks, their trailers, recordings).
#include <cstdint>

inline uint32_t LittleEndian32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

inline uint64_t LittleEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
