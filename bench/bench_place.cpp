// Cost of the placement searches as rooms fill up: up to 5000 instances each
// call place_free and instance_place once per step (and then move a little),
// among 1000, 5000 and 20000 instances at the same density. Prints the cost
// per search with the spatial index and with plain scans of the list, and how
// much the indexed cost grows from the smallest room to the largest.
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runner/Run_GameData.h"
#include "graphics/Graphics_Resources.h"
#include "script/Code_Function.h"
#include "runner/Run_Libraries.h"
#include "world/Instance_Index.h"
#include "world/Room_Main.h"
#include "world/World_Game.h"

namespace {

constexpr int kQueriers = 5000;
constexpr double kAreaPerInstance = 48.0 * 48.0;  // about one neighbour within reach of a 16 x 16 box

CGameData MakeGame() {
  CGameData g;
  CSprite& s = g.g_sprites.Add(u"block");
  TMask m;
  m.Create(16, 16);
  for (auto& cell : m.i_mask) cell = 1;
  m.i_bbox = RRect{0, 0, 15, 15};
  s.i_numb = 1;
  s.i_mask.push_back(m);
  s.i_bbox = m.i_bbox;
  for (const char16_t* name : {u"wall", u"mover"}) {
    CObject& o = g.g_objects.Add(name);
    o.o_spriteindex = 0;
    o.o_solid = name[0] == u'w';
  }
  g.g_rooms.Add(u"rm");
  return g;
}

struct RFigures {
  double indexed_ns = 0, scanned_ns = 0;
};

// Processor time of this thread: other programs on the machine do not count.
double CpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

int Routine(const char16_t* name) { return FunctionFindBuiltin(name); }

// Nanoseconds per search over `steps` steps.
double Run(CLiveRoom& room, const std::vector<CInstance*>& queriers, int steps, std::mt19937& rng) {
  const TRoutine place_free = FunctionTable()[Routine(u"place_free")].f_routine;
  const TRoutine instance_place = FunctionTable()[Routine(u"instance_place")].f_routine;
  std::uniform_real_distribution<double> jitter(-2, 2);
  const double w = room.r_room.r_width, h = room.r_room.r_height;
  long long found = 0;
  const double t0 = CpuNanoseconds();
  for (int step = 0; step < steps; ++step) {
    for (CInstance* self : queriers) {
      RValue a[MAX_ARGUMENTS], r;
      a[0] = RValue(self->i_x + 3);
      a[1] = RValue(self->i_y);
      place_free(self, self, 2, a, r);
      found += r.val > 0 ? 1 : 0;
      a[2] = RValue(-3.0);
      r = RValue();
      instance_place(self, self, 3, a, r);
      found += r.val > 0 ? 1 : 0;
      self->SetPosition(std::clamp(self->i_x + jitter(rng), 0.0, w), std::clamp(self->i_y + jitter(rng), 0.0, h));
    }
  }
  const double t1 = CpuNanoseconds();
  if (found < 0) std::puts("");  // keeps the results alive
  return (t1 - t0) / (2.0 * steps * queriers.size());
}

bool g_scan = true;  // off with --no-scan: the index alone, for profiling

RFigures Measure(int total) {
  CGameData g = MakeGame();
  WorldSetGame(&g);
  const int side = static_cast<int>(std::sqrt(total * kAreaPerInstance));
  g.g_rooms.Get(0)->r_width = side;
  g.g_rooms.Get(0)->r_height = side;
  ResourcesTakeFrom(g);
  auto room = std::make_unique<CLiveRoom>();
  room->AssignFromResource(*g.g_rooms.Get(0));
  RunState().room = room.get();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> where(0, side);
  std::vector<CInstance*> queriers;
  const int count = std::min(kQueriers, total);
  for (int i = 0; i < total; ++i) {
    CInstance* inst = room->AddInstance(i < count ? 1 : 0, where(rng), where(rng));
    if (i < count) queriers.push_back(inst);
  }
  RFigures f;
  InstanceIndexSetEnabled(true);
  Run(*room, queriers, 1, rng);  // warm up
  f.indexed_ns = Run(*room, queriers, 20, rng);
  if (g_scan) {
    InstanceIndexSetEnabled(false);
    f.scanned_ns = Run(*room, queriers, total > 5000 ? 1 : 3, rng);
    InstanceIndexSetEnabled(true);
  }
  RunState().room = nullptr;
  room.reset();
  ResourcesClear();
  WorldSetGame(nullptr);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  g_scan = !(argc > 1 && std::string(argv[1]) == "--no-scan");
  CodeInitialize();
  FunctionsRegisterAll();
  double first = 0, last = 0;
  for (int total : {1000, 5000, 20000}) {
    RFigures f = Measure(total);
    std::printf("place_free + instance_place among %5d instances (%4d searching): %8.0f ns per search, scan %9.0f ns\n",
                total, std::min(kQueriers, total), f.indexed_ns, f.scanned_ns);
    if (first == 0) first = f.indexed_ns;
    last = f.indexed_ns;
  }
  std::printf("indexed cost per search, 20000 over 1000 instances: x%.2f\n", last / first);
  return 0;
}
