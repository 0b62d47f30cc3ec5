// Frame time for N textured quads drawn headless: every quad moves each frame
// and a quarter of them are turned and tinted, as a busy room would draw them.
// Prints wall and CPU milliseconds per frame (CPU time counts the software
// rasteriser's threads too, and is steadier on a busy machine) and draw calls
// per frame for each N.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Texture.h"

namespace {
struct RSprite { double x, y, dx, dy, angle; };

double CpuMillis() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double FrameMillis(int n, int id, int frames, int& calls, double& cpu) {
  std::vector<RSprite> sprites(n);
  for (int i = 0; i < n; ++i)
    sprites[i] = {static_cast<double>(i * 37 % 640), static_cast<double>(i * 91 % 480), (i % 7) - 3.0,
                  (i % 5) - 2.0, static_cast<double>(i % 360)};
  auto frame = [&] {
    ClearTarget(0, 1);
    for (int i = 0; i < n; ++i) {
      RSprite& s = sprites[i];
      s.x += s.dx;
      s.y += s.dy;
      if (s.x < 0 || s.x > 640) s.dx = -s.dx;
      if (s.y < 0 || s.y > 480) s.dy = -s.dy;
      if (i % 4 == 0)
        DrawTextureExt(id, 8, 8, s.x, s.y, 1, 1, s.angle * M_PI / 180, 0x80FFFF, 0.8);
      else
        DrawTexture(id, s.x, s.y);
    }
    Device().EndFrame();
    Device().BeginFrame();
  };
  for (int i = 0; i < 3; ++i) frame();  // warm up
  int64_t start = TimerNow();
  double cpuStart = CpuMillis();
  for (int i = 0; i < frames; ++i) frame();
  cpu = (CpuMillis() - cpuStart) / frames;
  calls = Device().DrawCallsLastFrame();
  return (TimerNow() - start) / 1000.0 / frames;
}
}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QUILLON_TEST", "1", 0);
  if (!Device().CreateDevice(640, 480, false)) return 1;
  Device().SetDrawSize(640, 480);
  TBitmap32 pic(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) pic.SetPixel(x, y, TColor32{uint8_t(x * 16), uint8_t(y * 16), 200, 255});
  int id = TextureFromBitmap(&pic);
  std::printf("%8s %12s %12s %12s\n", "quads", "ms/frame", "cpu ms", "draw calls");
  for (int n : {1000, 10000, 50000}) {
    int calls = 0;
    double cpu = 0;
    double ms = FrameMillis(n, id, n >= 50000 ? 10 : 30, calls, cpu);
    std::printf("%8d %12.2f %12.2f %12d\n", n, ms, cpu, calls);
  }
  Device().ReleaseDevice();
  return 0;
}
