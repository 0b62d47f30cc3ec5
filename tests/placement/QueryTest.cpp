// Finding instances: by place, by distance, by count, by shape, and which one
// comes first when several qualify.
#include <cmath>
#include <string>
#include <vector>

#include "tests/placement/Placement_Fixture.h"

namespace {

class Query : public Placement {
 protected:
  // Instances far away from everything else, so that the room is large
  // enough for the searches to go through the spatial index.
  void Fill(int object, int n) {
    for (int k = 0; k < n; ++k) Add(object, 5000 + 20 * k, 5000);
  }
};

TEST_F(Query, NearestAndFurthest) {
  int a = Object(block), b = Object(block, false, a), c = Object(block);
  Start();
  CInstance* a1 = Add(a, 0, 0);
  CInstance* a2 = Add(a, 10, 0);
  CInstance* b1 = Add(b, -10, 0);
  CInstance* c1 = Add(c, 5, 5);
  CInstance* c2 = Add(c, 400000, 0);
  struct Case {
    const char* function;
    double x, y;
    double obj;
    const CInstance* expected;
  } cases[] = {
      {"instance_nearest", 5, 0, double(a), a1},   // a1 and a2 tie: the earlier wins
      {"instance_nearest", 5, 0, -3, a1},          // c1 ties as well, later still
      {"instance_nearest", -20, 0, double(a), b1}, // descendants count
      {"instance_nearest", 5, 0, double(c), c1},
      {"instance_nearest", 500000, 0, double(c), nullptr},  // 100000 away is never near
      {"instance_nearest", 5, 0, Id(a1), nullptr},          // ids choose nothing here
      {"instance_nearest", 5, 0, -1, nullptr},
      {"instance_furthest", 5, 0, double(a), b1},
      {"instance_furthest", 5, 0, -3, c2},
      {"instance_furthest", 0, 10, double(a), a2},  // a2 and b1 tie
  };
  for (const Case& k : cases)
    EXPECT_EQ(Call(a1, k.function, {k.x, k.y, k.obj}), k.expected ? Id(k.expected) : -4)
        << k.function << " " << k.x << "," << k.y << " obj " << k.obj;
  a1->i_marked = true;
  EXPECT_EQ(Call(a2, "instance_nearest", {5, 0, double(a)}), Id(a2));
}

TEST_F(Query, FindCountAndExistence) {
  int a = Object(block), b = Object(block, false, a), c = Object(block);
  Start();
  CInstance* a1 = Add(a, 0, 0);
  CInstance* a2 = Add(a, 10, 0);
  CInstance* b1 = Add(b, 20, 0);
  struct Case {
    double obj, n;
    const CInstance* expected;
  } before[] = {
      {double(a), 0, a1}, {double(a), 2, b1}, {double(a), 3, nullptr}, {-3, 1, a2},
      {Id(a2), 0, a2},    {Id(a2), 1, nullptr}, {-1, 0, nullptr},      {double(c), 0, nullptr},
  };
  for (const Case& k : before)
    EXPECT_EQ(Call(a1, "instance_find", {k.obj, k.n}), k.expected ? Id(k.expected) : -4) << k.obj << " " << k.n;
  a2->i_marked = true;
  EXPECT_EQ(Call(a1, "instance_find", {double(a), 1}), Id(b1));  // marked ones are not counted
  EXPECT_EQ(Call(a1, "instance_find", {Id(a2), 0}), -4);
  EXPECT_EQ(Call(a1, "instance_number", {double(a)}), 2);
  EXPECT_EQ(Call(a1, "instance_exists", {Id(a2)}), 0);
}

TEST_F(Query, InstancePlaceTakesTheFirstInListOrder) {
  int p = Object(block), q = Object(block, false, p), r = Object(block), filler = Object(block);
  Start();
  CInstance* self = Add(r, 300, 300);
  CInstance* q1 = Add(q, 4, 4);
  CInstance* p1 = Add(p, 8, 8);
  CInstance* r1 = Add(r, 2, 2);
  Fill(filler, 40);
  auto place = [&](double obj) { return Call(self, "instance_place", {0, 0, obj}); };
  EXPECT_EQ(place(-3), Id(q1));
  EXPECT_EQ(place(p), Id(q1));  // the child comes first in the list
  EXPECT_EQ(place(r), Id(r1));
  EXPECT_EQ(place(Id(p1)), Id(p1));
  EXPECT_EQ(place(-1), -4);  // no self or other here
  EXPECT_EQ(Call(self, "place_meeting", {0, 0, -1}), 0);
  EXPECT_EQ(Call(self, "place_meeting", {0, 0, -2}, p1), 1);  // other by its id
  EXPECT_EQ(Call(self, "place_meeting", {300, 300, double(r)}), 0);  // self never meets itself
  EXPECT_GT(room->r_index.Linked(), 0);

  // Reactivated instances go to the end of the list, and sorting by depth reorders it.
  q1->i_deactivated = true;
  room->UpdateActive();
  q1->i_deactivated = false;
  room->UpdateActive();
  EXPECT_EQ(place(-3), Id(p1));
  r1->i_depth = 10;
  room->SortInstances();
  EXPECT_EQ(place(-3), Id(r1));
  // Moving an instance away and another in changes the answer at once.
  r1->SetPosition(1000, 1000);
  p1->SetPosition(2000, 0);
  EXPECT_EQ(place(-3), Id(q1));
  self->Setspriteindex(-1);  // no mask: meets nothing
  EXPECT_EQ(place(-3), -4);
}

TEST_F(Query, CollisionShapesWithPreciseMasks) {
  int d = Object(disc), filler = Object(block);
  Start();
  CInstance* d1 = Add(d, 100, 100);  // box 100..115, disc of radius 8, empty corners
  Fill(filler, 30);
  struct Case {
    const char* name;
    const char* function;
    std::vector<double> args;  // before obj, prec, notme
    double prec;
    const CInstance* expected;
  } cases[] = {
      {"box corner, by box", "collision_point", {100, 100}, 0, d1},
      {"box corner, precise", "collision_point", {100, 100}, 1, nullptr},
      {"inside the disc", "collision_point", {108, 108}, 1, d1},
      {"right of the box", "collision_point", {116, 108}, 0, nullptr},
      {"corner rectangle, by box", "collision_rectangle", {98, 98, 101, 101}, 0, d1},
      {"corner rectangle, precise", "collision_rectangle", {101, 101, 98, 98}, 1, nullptr},
      {"circle whose box only grazes the corner", "collision_circle", {96, 96, 5}, 0, nullptr},
      {"circle over the middle", "collision_circle", {108, 108, 2}, 1, d1},
      {"ellipse around it", "collision_ellipse", {90, 104, 130, 112}, 1, d1},
      {"line across the top row", "collision_line", {90, 100, 130, 100}, 1, d1},
      {"line through the corner, by box", "collision_line", {95, 105, 105, 95}, 0, d1},
      {"line through the corner, precise", "collision_line", {95, 105, 105, 95}, 1, nullptr},
  };
  for (const Case& k : cases) {
    int index = FunctionFindBuiltin(U16(k.function));
    RValue a[MAX_ARGUMENTS], r;
    int n = 0;
    for (double v : k.args) a[n++] = RValue(v);
    a[n++] = RValue(-3.0);
    a[n++] = RValue(k.prec);
    a[n++] = RValue(0.0);
    FunctionTable()[index].f_routine(nullptr, nullptr, n, a, r);
    EXPECT_EQ(r.val, k.expected ? Id(k.expected) : -4) << k.name;
  }
  // notme skips self; self can be chosen by -1.
  EXPECT_EQ(Call(d1, "collision_point", {108, 108, double(d), 1, 1}), -4);
  EXPECT_EQ(Call(d1, "collision_point", {108, 108, -1, 1, 0}), Id(d1));
  CInstance* d2 = Add(d, 104, 104);
  EXPECT_EQ(Call(d1, "collision_point", {108, 108, double(d), 1, 1}), Id(d2));
  EXPECT_EQ(Call(d1, "instance_position", {108, 108, double(d)}), Id(d1));
  EXPECT_EQ(Call(d1, "position_meeting", {101, 101, -1}), 0);  // the disc's empty corner
  EXPECT_EQ(Call(d1, "position_empty", {112, 112}), 0);
  EXPECT_EQ(Call(d1, "position_empty", {120, 120}), 1);
}

TEST_F(Query, Distances) {
  int a = Object(block), c = Object(block);
  Start();
  CInstance* self = Add(a, 0, 0);  // box 0..15
  struct PointCase {
    double x, y, expected;
  } points[] = {{20, 5, 5}, {20, 20, std::sqrt(50.0)}, {8, 8, 0}, {-3, -4, 5}};
  for (const PointCase& p : points)
    EXPECT_DOUBLE_EQ(Call(self, "distance_to_point", {p.x, p.y}), p.expected) << p.x << "," << p.y;
  EXPECT_EQ(Call(self, "distance_to_object", {double(c)}), 1000000);
  CInstance* far = Add(c, 20, 0);
  EXPECT_EQ(Call(self, "distance_to_object", {double(c)}), 5);
  Add(c, 15, 30);  // shares column 15: only the vertical gap counts
  EXPECT_EQ(Call(self, "distance_to_object", {-3}), 5);
  Add(c, 15, 0);  // touching
  EXPECT_EQ(Call(self, "distance_to_object", {double(c)}), 0);
  EXPECT_EQ(Call(self, "distance_to_object", {-1}), 1000000);
  EXPECT_EQ(Call(self, "distance_to_object", {Id(self)}), 1000000);
  EXPECT_EQ(Call(self, "distance_to_object", {-2}, far), 5);
}

TEST_F(Query, DeactivationInRegions) {
  int o = Object(block), none = Object(-1);
  Start();
  CInstance* a = Add(o, 90, 90);        // box 90..105: overlaps the region
  CInstance* b = Add(o, 101, 50);       // box from 101: outside
  CInstance* c = Add(none, 100, 100);   // no sprite: its position, edges included
  CInstance* d = Add(none, 100.5, 0);   // just outside
  Fill(o, 30);
  auto active = [&] {
    std::string s;
    for (CInstance* i : room->r_instance)
      s += i == a ? "a" : i == b ? "b" : i == c ? "c" : i == d ? "d" : "";
    return s + " " + std::to_string(room->Number());
  };
  Call(b, "instance_deactivate_region", {0, 0, 100, 100, 1, 0});
  EXPECT_EQ(active(), "bd 32");
  EXPECT_EQ(Call(b, "instance_position", {95, 95, -3}), -4);  // the index let go of a
  EXPECT_EQ(Call(b, "place_empty", {80, 80}), 1);
  Call(b, "instance_activate_region", {0, 0, 100, 100, 1});
  EXPECT_EQ(active(), "bdac 34");
  EXPECT_EQ(Call(b, "instance_position", {95, 95, -3}), Id(a));
  Call(b, "instance_deactivate_region", {0, 0, 100, 100, 0, 1});  // outside, but not me
  EXPECT_EQ(active(), "bac 3");
  Call(b, "instance_activate_object", {double(o)});
  EXPECT_EQ(active(), "bac 33");
  Call(b, "instance_deactivate_object", {double(none)});
  EXPECT_EQ(active(), "ba 32");
  Call(b, "instance_activate_all", {});
  EXPECT_EQ(room->Number(), 34);
  Call(b, "instance_deactivate_all", {1});
  EXPECT_EQ(active(), "b 1");
}

TEST_F(Query, SpriteAndPlatformFunctions) {
  int o = Object(block);
  Start();
  CInstance* self = Add(o, 0, 0);
  Call(self, "instance_sprite", {double(bar)});
  EXPECT_EQ(self->i_spriteindex, bar);
  EXPECT_EQ(self->i_bbox.right, 31);
  Call(self, "instance_sprite", {42});
  EXPECT_EQ(self->i_spriteindex, bar);
  EXPECT_NE(Shown().find(u"Setting instance to non-existing sprite: 42"), std::u16string::npos);
  EXPECT_EQ(Call(self, "Brisk_GetDevice", {}), 0);
  EXPECT_EQ(Call(self, "Brisk_GetPlatform", {}), 0);
}

}  // namespace
