// PNG writing: signature, IHDR, a single zlib-compressed IDAT and IEND.
#include "data/BM32_PNG.h"

#include <zlib.h>

#include <fstream>

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Length, type, data, and the CRC-32 of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  // The type's offset is noted before it is appended, so the CRC covers type and data but not the
  // length; an empty chunk such as IEND has its CRC over the type alone.
  PutBigEndian(out, static_cast<uint32_t>(size));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32_z(0L, out.data() + type_at, 4 + size);
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const TBitmap32& bm) {
  if (bm.IsEmpty()) return {};
  // The fixed PNG signature.
  std::vector<uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};

  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(bm.s_w));
  PutBigEndian(header, static_cast<uint32_t>(bm.s_h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // depth, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header.data(), header.size());

  // Each row is a filter-type byte plus four bytes per pixel: 10 pixels take 41 bytes.
  const size_t row = 1 + static_cast<size_t>(bm.s_w) * 4;
  std::vector<uint8_t> raw(row * bm.s_h);
  for (int y = 0; y < bm.s_h; ++y) {
    uint8_t* p = &raw[row * y];
    *p++ = 0;  // filter type None
    const TColor32* src = &bm.s_data[static_cast<size_t>(y) * bm.s_w];
    for (int x = 0; x < bm.s_w; ++x) {
      *p++ = src[x].r; *p++ = src[x].g; *p++ = src[x].b; *p++ = src[x].a;
    }
  }
  // compressBound gives the worst-case size; compress2 then lowers packed_size to the bytes
  // actually written, which is what IDAT receives.
  uLongf packed_size = compressBound(raw.size());
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    return {};
  PutChunk(out, "IDAT", packed.data(), packed_size);
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

// The file is opened only after encoding succeeds, so an empty bitmap or a zlib failure leaves it
// untouched.
bool TBitmap32::SaveToImageFile(const std::filesystem::path& fname) const {
  const std::vector<uint8_t> png = EncodePng(*this);
  if (png.empty()) return false;
  std::ofstream file(fname, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing first flushes the stream, so a failed final write shows up in fail().
  file.close();
  return !file.fail();
}
