// GIF decoding through giflib: every frame composed on a logical-screen canvas.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/BM32_Image.h"

namespace {

// Frames of all the canvases together may not exceed this many pixels.
constexpr int64_t kMaxGifPixels = 2 * kMaxImagePixels;

struct RMemReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// giflib's read callback. It copies at most what is left after pos and returns the count actually
// copied.
int ReadMem(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<RMemReader*>(gif->UserData);
  if (len <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(len), r->size - r->pos);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// Closes the giflib handle on every return path of GifFramesFromBytes.
struct RGifCloser {
  GifFileType* gif;
  ~RGifCloser() {
    int err = 0;
    DGifCloseFile(gif, &err);
  }
};

// Reads the frame's pixels (rows in file order, deinterlaced) and draws every
// non-transparent one onto the canvas, clipped to it.
bool DrawFrame(GifFileType* gif, const GraphicsControlBlock& gcb, TBitmap32& canvas) {
  const GifImageDesc& desc = gif->Image;
  // The frame's local colour map is used first, then the global one. Without any map, lines are
  // still read, but nothing is drawn.
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (desc.Width <= 0 || desc.Height <= 0) return false;
  if (int64_t{desc.Width} * desc.Height > kMaxImagePixels) return false;
  std::vector<GifPixelType> line(desc.Width);
  // Interlaced frames come in four passes: rows 0, 8, 16 and so on, then 4, 12, then 2, 6, 10,
  // then the odd rows.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kStart[pass] : 0;
    const int step = desc.Interlace ? kStep[pass] : 1;
    for (int row = start; row < desc.Height; row += step) {
      if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return false;
      const int y = desc.Top + row;
      // Rows outside the canvas must still be read, to keep giflib's position in the stream.
      if (y < 0 || y >= canvas.s_h || map == nullptr) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int index = line[x];
        // A transparent index leaves the canvas pixel from earlier frames, or the fill colour.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        canvas.SetPixel(desc.Left + x, y, TColor32{c.Blue, c.Green, c.Red, 255});
      }
    }
  }
  return true;
}

}  // namespace

bool GifFramesFromBytes(const uint8_t* data, size_t size, TColor32 fill,
                        std::vector<TBitmap32>& frames) {
  if (data == nullptr || size < 6 || std::memcmp(data, "GIF", 3) != 0) return false;
  RMemReader reader{data, size, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&reader, ReadMem, &err);
  if (gif == nullptr) return false;
  RGifCloser closer{gif};

  // A logical screen size of 0 becomes 1.
  const int w = std::max(gif->SWidth, 1), h = std::max(gif->SHeight, 1);
  if (int64_t{w} * h > kMaxImagePixels) return false;
  TBitmap32 canvas(w, h);
  canvas.Fill(fill);
  std::vector<TBitmap32> result;
  // Reset after each image, so a graphics control extension applies only to the image that follows
  // it.
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  bool broken = false;
  for (bool done = false; !done && !broken;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) break;
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) != GIF_OK) { broken = true; break; }
        // ext[0] is the block length, and a graphics control block needs 4 bytes.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4)
          DGifExtensionToGCB(ext[0], ext + 1, &gcb);
        // The remaining sub-blocks are read and discarded until giflib returns null.
        while (ext != nullptr)
          if (DGifGetExtensionNext(gif, &ext) != GIF_OK) { broken = true; break; }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif) != GIF_OK) { broken = true; break; }
        // Counts the pixels of all frames so far, including this one.
        if (int64_t(result.size() + 1) * w * h > kMaxGifPixels) { broken = true; break; }
        if (!DrawFrame(gif, gcb, canvas)) { broken = true; break; }
        result.push_back(canvas);
        // Only the stored copy is made opaque; the canvas keeps its own alpha.
        for (TColor32& c : result.back().s_data) c.a = 255;
        // Only "do not dispose" keeps the canvas for the next frame. Every other mode,
        // restore-to-previous included, clears it to fill.
        if (gcb.DisposalMode != DISPOSE_DO_NOT) canvas.Fill(fill);
        gcb = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        break;
      }
      case TERMINATE_RECORD_TYPE:
        done = true;
        break;
      default:
        break;
    }
  }
  // A damaged tail still leaves the frames that were complete, as viewers show them.
  if (result.empty()) return false;
  // frames is replaced only when at least one frame was decoded.
  frames = std::move(result);
  return true;
}
