// The particle scene of bench/particles without the runner around it: one
// system with about N live particles (a stream emitter, a colour over life, an
// attractor), headless. After 120 steps that fill the system, prints per step
// the milliseconds of the update, of submitting the drawing, and of the whole
// frame with its present, and the CPU milliseconds of the frame (which count
// the software rasteriser's threads too and are steadier on a busy machine).
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "effects/Particle_Main.h"
#include "graphics/Graphics_Device.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Sync.h"

namespace {

double CpuMillis() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int Scene(int n) {
  ParticlesReset();
  int pt = ParticleTypeCreate();
  RParticleType& t = *ParticleTypeGet(pt);
  t.shape = 1;
  t.sizemin = t.sizemax = 0.1;
  t.spmin = 1;
  t.spmax = 2;
  t.dirmax = 360;
  t.colmode = 1;
  t.colpar[0] = 0x00FFFF;
  t.colpar[1] = 0x0000FF;
  t.alphastart = 1;
  t.alphaend = 0.3;
  t.alphamiddle = 0.65;
  t.lifemin = t.lifemax = 100;
  int ps = ParticleSystemCreate();
  int em = EmitterCreate(ps);
  REmitter& e = *EmitterGet(ps, em);
  e.xmin = 270;
  e.xmax = 370;
  e.ymin = 190;
  e.ymax = 290;
  e.parttype = pt;
  e.number = n / 100;
  int at = AttractorCreate(ps);
  RAttractor& a = *AttractorGet(ps, at);
  a.x = 320;
  a.y = 240;
  a.force = 0.05;
  a.dist = 1000;
  return ps;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("QUILLON_TEST", "1", 0);
  if (!Device().CreateDevice(640, 480, false)) return 1;
  Device().SetDrawSize(640, 480);
  std::printf("%10s %10s %10s %10s %10s %10s\n", "particles", "live", "update ms", "draw ms", "frame ms", "cpu ms");
  for (int n : {10000, 100000}) {
    int ps = Scene(n);
    double update = 0, draw = 0;
    int64_t frameStart = 0;
    double cpuStart = 0;
    constexpr int kWarm = 120, kFrames = 300;
    for (int i = 0; i < kWarm + kFrames; ++i) {
      if (i == kWarm) {
        frameStart = TimerNow();
        cpuStart = CpuMillis();
      }
      int64_t t0 = TimerNow();
      ParticleSystemUpdate(ps);
      int64_t t1 = TimerNow();
      ClearTarget(0, 1);
      ParticleSystemDraw(ps);
      Device().Flush();
      int64_t t2 = TimerNow();
      Device().EndFrame();
      Device().BeginFrame();
      if (i >= kWarm) {
        update += (t1 - t0) / 1000.0;
        draw += (t2 - t1) / 1000.0;
      }
    }
    double frame = (TimerNow() - frameStart) / 1000.0 / kFrames;
    double cpu = (CpuMillis() - cpuStart) / kFrames;
    std::printf("%10d %10d %10.2f %10.2f %10.2f %10.2f\n", n, ParticlesCount(ps), update / kFrames, draw / kFrames,
                frame, cpu);
  }
  Device().ReleaseDevice();
  return 0;
}
