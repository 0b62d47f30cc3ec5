// Load time of a large game: the whole loader against inflating the same compressed
// sprite entries alone, which is the least any loader of this format must do.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/Run_Load.h"

namespace {

constexpr int kSprites = 200;
constexpr int kImages = 4;
constexpr int kSize = 128;

// Pictures with smooth gradients and flat areas, so they compress like real art.
TBitmap32 MakeImage(int sprite, int image) {
  TBitmap32 bm(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Only a disc of radius 50 around (64, 64) is drawn; the rest gets the default colour, which
      // MakeMask leaves out when its alpha is 0.
      bool inside = (x - 64) * (x - 64) + (y - 64) * (y - 64) < 50 * 50;
      uint8_t v = static_cast<uint8_t>((x * 3 + y * (sprite % 5 + 1) + image * 17) ^ (x * y >> 6));
      bm.SetPixel(x, y, inside ? TColor32{v, uint8_t(v / 2 + sprite), uint8_t(255 - v), 255} : TColor32{});
    }
  return bm;
}

TMask MakeMask(const TBitmap32& bm) {
  TMask m;
  m.Create(bm.s_w, bm.s_h);
  // The box starts inverted (left w-1, right 0) so the first opaque pixel's min and max replace
  // it; an image with no opaque pixel keeps the inverted box.
  m.i_bbox = RRect{bm.s_w - 1, bm.s_h - 1, 0, 0};
  for (int y = 0; y < bm.s_h; ++y)
    for (int x = 0; x < bm.s_w; ++x)
      if (bm.GetPixel(x, y).a > 0) {
        m.Set(x, y, true);
        m.i_bbox.left = std::min(m.i_bbox.left, x);
        m.i_bbox.top = std::min(m.i_bbox.top, y);
        m.i_bbox.right = std::max(m.i_bbox.right, x);
        m.i_bbox.bottom = std::max(m.i_bbox.bottom, y);
      }
  return m;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double Best(int runs, F&& f) {
  // Starting far above any real time makes the first run always become the best; keeping the
  // minimum drops one-off stalls.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
  }
  return best;
}

}  // namespace

int main() {
  CGameData game;
  game.g_gameid = 1;
  game.g_rooms.Add(u"rm");
  game.g_roomorder = {0};
  size_t pixel_bytes = 0;
  for (int s = 0; s < kSprites; ++s) {
    // Names cycle through 26 letters, so sprites 0, 26, 52 and so on share a name.
    CSprite& spr = game.g_sprites.Add(u"spr_" + std::u16string(1, u'a' + s % 26));
    for (int i = 0; i < kImages; ++i) {
      spr.i_bitmap.push_back(MakeImage(s, i));
      spr.i_mask.push_back(MakeMask(spr.i_bitmap.back()));
      pixel_bytes += kSize * kSize * 4;
    }
    spr.i_numb = kImages;
    spr.i_sepmasks = true;
  }
  CStream block;
  game.WriteBlock(block);

  // The same compressed entries, as the sprite section holds them.
  std::vector<std::vector<uint8_t>> entries;
  for (int s = 0; s < kSprites; ++s) {
    CStream entry;
    entry.WriteBoolean(true);
    entry.WriteString(game.g_sprites.s_names[s]);
    game.g_sprites.Get(s)->SaveToStream(entry);
    // Each entry is deflated on its own, so the inflate-only timing can handle them one by one.
    entries.push_back(DeflateBytes(entry.s_data.data(), entry.Size()));
  }

  std::printf("load_game: %d sprites, %.1f MB of images, block %.1f MB\n", kSprites, pixel_bytes / 1e6,
              block.Size() / 1e6);
  size_t inflated = 0;
  double peer = Best(5, [&] {
    // Reset inside the run so that after all five runs the count is one run's output, not five.
    inflated = 0;
    for (const auto& e : entries) inflated += InflateBytes(e.data(), e.size()).size();
  });
  bool ok = true;
  double ours = Best(5, [&] {
    CGameData loaded;
    // The "&& ok" keeps one failed load failing the whole measurement.
    ok = LoadGameBlock(block, loaded, [](std::string_view m) { std::fprintf(stderr, "%.*s\n", int(m.size()), m.data()); }) && ok;
  });
  if (!ok) return 1;
  std::printf("load_game ours %.3f s\n", ours);
  std::printf("load_game peer %.3f s (inflate only, %.1f MB out)\n", peer, inflated / 1e6);
  // A ratio above 1 means the full loader is slower than inflating alone.
  std::printf("load_game ratio %.2f (target at most 1.5)\n", ours / peer);
  return 0;
}
