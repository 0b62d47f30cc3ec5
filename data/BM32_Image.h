#pragma once
// Decoding image files (PNG, JPEG, GIF, TIFF, BMP, Targa, Photoshop, PNM) into TBitmap32.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/BM32_Bitmap.h"

// No decoder allocates a picture larger than this, whatever its header claims.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// Decodes the bytes of an image file, choosing the decoder by the content.
// Pixels keep the file's colours and alpha exactly (opaque when the file has no
// alpha); a GIF gives its first frame composed over the colour (1, 0, 0) and
// opaque. False (out unchanged) when nothing can decode the bytes.
bool ImageFromBytes(const uint8_t* data, size_t size, TBitmap32& out);

// Every frame of a GIF composed on a canvas of the logical screen size, which
// starts filled with `fill` and is filled again after every frame whose disposal
// method is not "leave in place". Frames are opaque. A damaged GIF keeps the
// frames completed before the damage; false (frames unchanged) when there are none.
bool GifFramesFromBytes(const uint8_t* data, size_t size, TColor32 fill,
                        std::vector<TBitmap32>& frames);

// The canvas colour of animated sprites read from GIF files (red 64, green 128, blue 0).
inline constexpr TColor32 kGifCanvasFill{0, 128, 64, 255};
// GifFramesFromBytes over a whole file; false when it is missing or no GIF.
bool GifFramesFromFile(const std::filesystem::path& fname, TColor32 fill,
                       std::vector<TBitmap32>& frames);

// Whether a file name's extension is one of the image formats above (any case).
bool IsImageFileExtension(std::string_view fname);

// A picture without an alpha channel (every alpha byte 0) becomes opaque.
void OpaqueWhenNoAlpha(TBitmap32& bm);

// The whole file; false when it cannot be read or is larger than any picture (1 GiB).
bool ReadWholeFile(const std::filesystem::path& fname, std::vector<uint8_t>& bytes);
