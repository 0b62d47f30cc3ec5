#pragma once
// The sprite (".qlspr") and background (".qlbck") export files: a magic Integer
// and a compressed body of stream primitives with bitmap records.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "data/BM32_Bitmap.h"

// What a sprite file holds: the images and the mask settings to rebuild masks with
// ComputeMasks(images, sepmasks, bbmode, bbox, kind, tolerance).
struct RSpriteFile {
  int xorig = 0, yorig = 0;
  std::vector<TBitmap32> images;  // all of one size
  int kind = 0;
  int tolerance = 0;
  bool sepmasks = false;
  int bbmode = 0;
  RRect bbox;  // the manual box
};

// What a background file holds; only the image is used.
struct RBackgroundFile {
  bool tileset = false;
  int tiles[6] = {0, 0, 0, 0, 0, 0};  // tile settings of the editor
  TBitmap32 image;
};

// Every image gets FillTransparentColors. False (out unchanged) for a wrong magic
// number or version, images of differing sizes, or anything unreadable.
bool ReadSpriteFile(const uint8_t* data, size_t size, RSpriteFile& out);
bool LoadSpriteFile(const std::filesystem::path& fname, RSpriteFile& out);
std::vector<uint8_t> WriteSpriteFile(const RSpriteFile& sprite);

// The image gets FillTransparentColors. False (out unchanged) as above.
bool ReadBackgroundFile(const uint8_t* data, size_t size, RBackgroundFile& out);
bool LoadBackgroundFile(const std::filesystem::path& fname, RBackgroundFile& out);
std::vector<uint8_t> WriteBackgroundFile(const RBackgroundFile& background);
