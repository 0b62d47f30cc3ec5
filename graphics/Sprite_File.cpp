// Reading and writing sprite and background export files.
#include "graphics/Sprite_File.h"

#include <stdexcept>

#include "data/Data_Stream.h"
#include "data/BM32_Image.h"
#include "data/BM32_Ops.h"
#include "data/BM32_Stored.h"

namespace {

// Every file of both kinds starts with this Integer, and OpenBody rejects any other value before
// it reads anything further.
constexpr int32_t kFileMagic = 1234321;
// These version Integers open the body. Reading accepts only exactly these values and writing
// always emits them, so a file of another export version is refused.
constexpr int32_t kSpriteVersion = 800;
constexpr int32_t kBackgroundVersion = 710;
// The least size of one bitmap record, three four-byte Integers, is passed to ReadCount along with
// the image count.
constexpr size_t kMinBitmapRecord = 12;  // version, width, height

// The compressed body after the magic number; false for a wrong magic number.
bool OpenBody(const uint8_t* data, size_t size, CStream& body) {
  // The outer stream holds only the magic and one compressed sub-stream; ReadStreamC yields that
  // body as a stream of its own.
  CStream file(data, size);
  if (file.ReadInteger() != kFileMagic) return false;
  body = file.ReadStreamC();
  return true;
}

// On success each image also gets FillTransparentColors, so callers only ever see filled images; a
// failed load returns before that step.
bool ReadImage(CStream& str, TBitmap32& bm) {
  if (!BitmapLoadFromStream(bm, str)) return false;
  FillTransparentColors(bm);
  return true;
}

std::vector<uint8_t> WithMagic(const CStream& body) {
  CStream file;
  file.WriteInteger(kFileMagic);
  file.WriteStreamC(body);
  // The bytes are moved out, since file is a local that is about to go away.
  return std::move(file.s_data);
}

}  // namespace

bool ReadSpriteFile(const uint8_t* data, size_t size, RSpriteFile& out) {
  try {
    CStream body;
    // The version is checked inside the body, after the magic, so both a foreign file and an
    // export of another version give false.
    if (!OpenBody(data, size, body) || body.ReadInteger() != kSpriteVersion) return false;
    // Everything is read into a local and moved into out only at the very end, which leaves out
    // unchanged on a false return or an exception.
    RSpriteFile sprite;
    sprite.xorig = body.ReadInteger();
    sprite.yorig = body.ReadInteger();
    sprite.images.resize(body.ReadCount(kMinBitmapRecord));
    for (TBitmap32& bm : sprite.images) {
      if (!ReadImage(body, bm)) return false;
      // Each image is compared with the first, which trivially matches itself. For example, a
      // 32x32 image followed by a 32x16 one makes the whole read fail.
      if (bm.s_w != sprite.images[0].s_w || bm.s_h != sprite.images[0].s_h) return false;
    }
    sprite.kind = body.ReadInteger();
    sprite.tolerance = body.ReadInteger();
    sprite.sepmasks = body.ReadBoolean();
    sprite.bbmode = body.ReadInteger();
    // The box is stored as left, right, bottom, top, not in RRect's field order; WriteSpriteFile
    // uses the same order.
    sprite.bbox.left = body.ReadInteger();
    sprite.bbox.right = body.ReadInteger();
    sprite.bbox.bottom = body.ReadInteger();
    sprite.bbox.top = body.ReadInteger();
    out = std::move(sprite);
    return true;
  } catch (const std::runtime_error&) {  // short or corrupt data
    return false;
  }
}

bool LoadSpriteFile(const std::filesystem::path& fname, RSpriteFile& out) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(fname, bytes) && ReadSpriteFile(bytes.data(), bytes.size(), out);
}

std::vector<uint8_t> WriteSpriteFile(const RSpriteFile& sprite) {
  CStream body;
  body.WriteInteger(kSpriteVersion);
  body.WriteInteger(sprite.xorig);
  body.WriteInteger(sprite.yorig);
  // The count is written as an int32 Integer; the reader gets it back through ReadCount.
  body.WriteInteger(static_cast<int32_t>(sprite.images.size()));
  // Images are written as given, with no size check, but ReadSpriteFile refuses any file whose
  // images differ in size.
  for (const TBitmap32& bm : sprite.images) BitmapSaveToStream(bm, body);
  body.WriteInteger(sprite.kind);
  body.WriteInteger(sprite.tolerance);
  body.WriteBoolean(sprite.sepmasks);
  body.WriteInteger(sprite.bbmode);
  body.WriteInteger(sprite.bbox.left);
  body.WriteInteger(sprite.bbox.right);
  body.WriteInteger(sprite.bbox.bottom);
  body.WriteInteger(sprite.bbox.top);
  return WithMagic(body);
}

bool ReadBackgroundFile(const uint8_t* data, size_t size, RBackgroundFile& out) {
  try {
    CStream body;
    if (!OpenBody(data, size, body) || body.ReadInteger() != kBackgroundVersion) return false;
    RBackgroundFile background;
    background.tileset = body.ReadBoolean();
    // All six tile settings are read in array order, just as WriteBackgroundFile writes them.
    for (int& t : background.tiles) t = body.ReadInteger();
    // The image is the last record of the body; the tile settings before it are kept only to
    // round-trip.
    if (!ReadImage(body, background.image)) return false;
    out = std::move(background);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

bool LoadBackgroundFile(const std::filesystem::path& fname, RBackgroundFile& out) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(fname, bytes) && ReadBackgroundFile(bytes.data(), bytes.size(), out);
}

std::vector<uint8_t> WriteBackgroundFile(const RBackgroundFile& background) {
  CStream body;
  body.WriteInteger(kBackgroundVersion);
  body.WriteBoolean(background.tileset);
  // The fields are written in exactly the order ReadBackgroundFile reads them: version, tileset,
  // the six tiles, then the image.
  for (int t : background.tiles) body.WriteInteger(t);
  BitmapSaveToStream(background.image, body);
  return WithMagic(body);
}
