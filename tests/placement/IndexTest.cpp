// The spatial index must give exactly what a scan of the lists gives, in the
// same order, however the scene changes between searches.
#include <random>
#include <vector>

#include "tests/placement/Placement_Fixture.h"

namespace {

class IndexScene : public Placement {
 protected:
  std::mt19937 rng{12345};
  std::vector<int> objects;

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  CInstance* Any() { return room->r_instance[Below(room->Number())]; }

  void Build() {
    int base = Object(block, true);
    objects = {base, Object(disc, false, base), Object(bar, true), Object(-1), Object(disc, true)};
    Start();
    for (int k = 0; k < 300; ++k) Add(objects[Below(5)], Uniform(0, 600), Uniform(0, 600));
    CInstance* huge = Add(objects[2], 100, 100);  // covers many cells
    huge->Setimagescalex(30);
    huge->Setimagescaley(20);
  }

  // Changes of every kind that move boxes or reorder the lists.
  void Change() {
    CInstance* i = Any();
    switch (Below(9)) {
      case 0: i->SetPosition(Uniform(-50, 650), Uniform(-50, 650)); break;
      case 1: i->Setimagescalex(Uniform(-2, 3)); break;
      case 2: i->Setimageangle(Uniform(0, 360)); break;
      case 3: i->Setspriteindex(Below(4) - 1); break;
      case 4: i->i_marked = true; break;
      case 5: room->RemoveMarked(); break;
      case 6: Add(objects[Below(5)], Uniform(0, 600), Uniform(0, 600)); break;
      case 7:
        i->i_depth = Below(3);
        room->SortInstances();
        break;
      case 8:
        i->i_deactivated = true;
        room->UpdateActive();
        if (!room->r_instance_deact.empty() && Below(2) == 0) {
          room->r_instance_deact[Below(int(room->r_instance_deact.size()))]->i_deactivated = false;
          room->UpdateActive();
        }
        break;
    }
  }

  double Obj() {
    switch (Below(4)) {
      case 0: return -3;
      case 1: return objects[Below(5)];
      case 2: return Id(Any());
      default: return -1;
    }
  }

  // One random search, answered by a scan and by the index.
  void Compare(int round, int& hits) {
    CInstance* self = Any();
    const double x = Uniform(0, 600), y = Uniform(0, 600), w = Uniform(-40, 40), h = Uniform(-40, 40);
    const double prec = Below(2), obj = Obj();
    struct Search {
      const char* function;
      std::vector<double> args;
    } searches[] = {
        {"instance_place", {x, y, obj}},
        {"place_free", {x, y}},
        {"place_empty", {x, y}},
        {"instance_position", {x, y, obj}},
        {"collision_point", {x, y, obj, prec, 1}},
        {"collision_rectangle", {x, y, x + w, y + h, obj, prec, 0}},
        {"collision_ellipse", {x, y, x + w, y + h, obj, prec, 1}},
        {"collision_circle", {x, y, w, obj, prec, 0}},
        {"collision_line", {x, y, x + 4 * w, y + 4 * h, obj, prec, 0}},
    };
    for (const Search& s : searches) {
      auto call = [&](bool indexed) {
        InstanceIndexSetEnabled(indexed);
        int index = FunctionFindBuiltin(U16(s.function));
        RValue a[MAX_ARGUMENTS], r;
        for (size_t k = 0; k < s.args.size(); ++k) a[k] = RValue(s.args[k]);
        FunctionTable()[index].f_routine(self, self, int(s.args.size()), a, r);
        return r.val;
      };
      const double scanned = call(false), indexed = call(true);
      ASSERT_EQ(indexed, scanned) << s.function << " in round " << round;
      hits += scanned > 0 && s.function[0] != 'p' ? 1 : 0;
    }
  }
};

TEST_F(IndexScene, SameAnswersAsAScanOnChangingScenes) {
  Build();
  int hits = 0;
  for (int round = 0; round < 1500; ++round) {
    Change();
    Compare(round, hits);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(room->r_index.Linked(), 24);
  EXPECT_GT(hits, 1500);  // enough searches found something for the order to matter
}

// Copies of an instance are not in any index; carried and changed instances keep working.
TEST_F(IndexScene, CopiesAndChangedInstancesStayExact) {
  Build();
  CInstance* i = Any();
  CInstance duplicate;
  duplicate.Assign(*i);
  duplicate.SetPosition(1, 1);  // must not move the original in the index
  EXPECT_EQ(duplicate.i_indexlink.l_index, nullptr);
  int32_t id = i->i_id;
  i->Setspriteindex(block);
  i->SetPosition(700, 700);
  CInstance* other = Add(objects[0], 0, 0);
  EXPECT_EQ(Call(other, "instance_place", {700, 700, -3}), id);
  EXPECT_EQ(Call(other, "instance_exists", {double(id)}), 1);
  Call(i, "instance_change", {double(objects[4]), 0});  // same id, a new instance at the end
  EXPECT_EQ(Call(other, "instance_place", {700, 700, -3}), id);
  EXPECT_EQ(Call(other, "instance_exists", {double(id)}), 1);  // the marked old one does not hide the new
  EXPECT_FALSE(room->FindId(id)->i_marked);  // so does `id.x` in code
  room->RemoveMarked();
  EXPECT_EQ(Call(other, "instance_place", {700, 700, -3}), id);
  CInstance* changed = room->r_instance.back();
  const double copy = Call(changed, "instance_copy", {0});
  EXPECT_EQ(copy, LastInstanceId());
  changed->SetPosition(900, 900);
  EXPECT_EQ(Call(other, "instance_place", {700, 700, -3}), copy);
  int hits = 0;
  for (int round = 0; round < 50; ++round) Compare(round, hits);
}

}  // namespace
