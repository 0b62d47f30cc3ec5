// JPEG decoding through libjpeg(-turbo).
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "data/BM32_Decoders.h"
#include "data/BM32_Image.h"

namespace {

// pub comes first so that the jpeg_error_mgr pointer libjpeg holds can be cast back to the whole
// struct to reach the jump buffer.
struct RJpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires error_exit not to return; this jumps back to the setjmp in DecodeJpegBytes.
void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<RJpegError*>(cinfo->err)->jump, 1);
}
void JpegQuiet(j_common_ptr) {}

// Adobe writes CMYK inverted; anything else in CMYK is rare enough to read the same way.
TColor32 FromCmyk(const uint8_t* p) {
  // k scales each of the other three channels: p = {255, 128, 0, 200} gives blue 0, green 100 and
  // red 200.
  const int k = p[3];
  return TColor32{static_cast<uint8_t>(p[2] * k / 255), static_cast<uint8_t>(p[1] * k / 255),
                  static_cast<uint8_t>(p[0] * k / 255), 255};
}

// Holds no C++ objects of its own, so that the error jump skips no destructor.
bool Decode(jpeg_decompress_struct& cinfo, const uint8_t* data, size_t size, TBitmap32& bm,
            std::vector<uint8_t>& row) {
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const int64_t pixels = int64_t{cinfo.image_width} * cinfo.image_height;
  // The 64-bit product cannot overflow, and the check runs before any pixel storage is created.
  if (pixels == 0 || pixels > kMaxImagePixels) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // BGRA output matches TColor32's byte order, so ordinary pictures decode straight into the
  // bitmap rows; CMYK goes through the row buffer and FromCmyk.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  bm.Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  row.resize(static_cast<size_t>(cinfo.output_width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    uint8_t* target = cmyk ? row.data() : reinterpret_cast<uint8_t*>(&bm.s_data[size_t(y) * bm.s_w]);
    JSAMPROW rows[1] = {target};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    if (cmyk)
      for (int x = 0; x < bm.s_w; ++x) bm.s_data[size_t(y) * bm.s_w + x] = FromCmyk(&row[4 * x]);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeJpegBytes(const uint8_t* data, size_t size, TBitmap32& out) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return false;
  TBitmap32 bm;
  std::vector<uint8_t> row;
  jpeg_decompress_struct cinfo{};
  RJpegError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegFail;
  err.pub.output_message = JpegQuiet;
  volatile bool ok = false;  // survives the error jump
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's own working memory at 512 MiB.
    cinfo.mem->max_memory_to_use = 512L << 20;
    ok = Decode(cinfo, data, size, bm, row);
  }
  // Reached both after a normal return and after the error jump, so libjpeg's memory is released
  // either way.
  jpeg_destroy_decompress(&cinfo);
  // out changes only on success.
  if (ok) out = std::move(bm);
  return ok;
}
