// Frame time of a 3D scene on the software GL driver, beside the same amount
// of geometry drawn by the 2D path as textured quads. The 3D scene: 2 000
// textured blocks drawn each frame and a 50 000-triangle model, under two
// lights and fog. Prints wall and CPU milliseconds per frame (CPU time counts
// the rasteriser's threads too, and is steadier on a busy machine), the ratio
// of the two, and the bytes sent to the GPU per frame, in all and for the
// model alone (its vertices are kept on the GPU, so after its first frame it
// sends nothing).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_3D_Model.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Sync.h"
#include "graphics/Graphics_Texture.h"

namespace {
constexpr int kBlocks = 2000, kModelTriangles = 50000;

double CpuMillis() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct RTiming { double wall, cpu; uint64_t bytes; };

RTiming Measure(const std::function<void()>& draw, int frames) {
  auto frame = [&] {
    ClearTarget(0x806040, 1);
    draw();
    Device().EndFrame();
    Device().BeginFrame();
  };
  for (int i = 0; i < 2; ++i) frame();  // warm up: programs built, model recorded
  uint64_t bytes = Device().UploadedBytes();
  int64_t start = TimerNow();
  double cpu = CpuMillis();
  for (int i = 0; i < frames; ++i) frame();
  return {(TimerNow() - start) / 1000.0 / frames, (CpuMillis() - cpu) / frames,
          (Device().UploadedBytes() - bytes) / static_cast<uint64_t>(frames)};
}

// A rolling terrain of kModelTriangles triangles in triangle lists of at
// most 10 000 triangles each (a primitive holds 32 001 vertices).
int TerrainModel() {
  int m = ModelCreate();
  C3D_Model* model = ModelGet(m);
  const int cols = 250, rows = kModelTriangles / 2 / cols;  // 100 rows of 250 cells
  auto height = [](double x, double y) { return 8 * std::sin(x / 37) * std::cos(y / 23); };
  int inList = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      if (inList == 0) model->AddEntry(MODEL_BEGIN, {PRIM_TRIANGLELIST});
      double x0 = -500 + c * 4.0, y0 = 100 + r * 4.0, x1 = x0 + 4, y1 = y0 + 4;
      const double quad[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
      for (const auto& p : quad)
        model->AddEntry(MODEL_VERTEX_NORMAL_TEXTURE, {p[0], p[1], height(p[0], p[1]) - 30, 0, 0, 1, p[0] / 16, p[1] / 16});
      inList += 2;
      if (inList >= 10000) {
        model->AddEntry(MODEL_END, {});
        inList = 0;
      }
    }
  if (inList) model->AddEntry(MODEL_END, {});
  return m;
}

void Scene3D(int texture, int model, bool blocks, bool terrain) {
  D3DSetMode(true);
  D3DSetProjectionExt(0, -120, 60, 0, 200, -20, 0, 0, 1, 60, 640.0 / 480, 1, 2000);
  Device().SetLighting(true);
  Device().SetFog(true, 0xC0C0C0, 300, 900);
  DrawSetColour(0xFFFFFF);
  if (blocks)
    for (int i = 0; i < kBlocks; ++i) {
      double x = -400 + (i % 50) * 16, y = (i / 50) * 16;
      D3DDrawBlock(x, y, -20, x + 10, y + 10, -10 + (i % 7) * 3, texture, 1, 1);
    }
  if (terrain) ModelGet(model)->Draw(0, 0, 0, texture);
}

// The same geometry by the 2D path: a quad for every block face and one for
// every two triangles of the model.
void Scene2D(int texture) {
  D3DSetMode(false);
  Device().SetLighting(false);
  Device().SetFog(false, 0, 0, 1);
  Device().SetProjection(0, 0, 640, 480, 0);
  const int quads = kBlocks * 6 + kModelTriangles / 2;
  for (int i = 0; i < quads; ++i)
    DrawTextureExt(texture, 0, 0, (i * 37) % 640, (i * 91) % 480, 0.75, 0.75, 0, 0xFFFFFF, 1);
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
  int texture = TextureFromBitmap(&pic);
  D3DLightAmbient(0x303030);
  D3DLightDirection(0, 1, 1, -1, 0xA0A0A0);
  D3DLightPoint(1, 0, 100, 0, 300, 0xFFFFC0);
  D3DLightEnable(0, true);
  D3DLightEnable(1, true);
  int model = TerrainModel();

  const int frames = 10;
  RTiming all = Measure([&] { Scene3D(texture, model, true, true); }, frames);
  RTiming terrain = Measure([&] { Scene3D(texture, model, false, true); }, frames);
  RTiming flat = Measure([&] { Scene2D(texture); }, frames);
  std::printf("%-34s %10s %10s %14s\n", "scene", "ms/frame", "cpu ms", "bytes/frame");
  std::printf("%-34s %10.2f %10.2f %14llu\n", "3D: 2000 blocks + 50000-tri model", all.wall, all.cpu,
              static_cast<unsigned long long>(all.bytes));
  std::printf("%-34s %10.2f %10.2f %14llu\n", "3D: the model alone", terrain.wall, terrain.cpu,
              static_cast<unsigned long long>(terrain.bytes));
  std::printf("%-34s %10.2f %10.2f %14llu\n", "2D: 37000 textured quads", flat.wall, flat.cpu,
              static_cast<unsigned long long>(flat.bytes));
  std::printf("3D / 2D frame time: %.2f (cpu %.2f)\n", all.wall / flat.wall, all.cpu / flat.cpu);
  Device().ReleaseDevice();
  return 0;
}
