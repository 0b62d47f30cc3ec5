// Moving self against solid and non-solid instances.
#include <cmath>
#include <vector>

#include "tests/placement/Placement_Fixture.h"

namespace {

class Movement : public Placement {
 protected:
  int wall = -1, ghost = -1, mover = -1;

  // A solid column at x 64 (y 0 to 111), a solid floor at y 128 (x 0 to 63),
  // a lone solid block at (300, 300) and a non-solid block at (0, 64).
  void Scene() {
    // All three objects use the block sprite, and only wall is solid.
    wall = Object(block, true);
    ghost = Object(block, false);
    mover = Object(block, false);
    Start();
    // Seven blocks 16 apart form the column from y 0 to 111, and four more form the floor from x 0
    // to 63.
    for (int y = 0; y < 112; y += 16) Add(wall, 64, y);
    for (int x = 0; x < 64; x += 16) Add(wall, x, 128);
    Add(wall, 300, 300);
    Add(ghost, 0, 64);
  }
};

TEST_F(Movement, ContactAndOutside) {
  Scene();
  // The mover's box is 16 wide, so stopping at x 48 leaves its right edge on 63, next to the
  // column at 64. Going down 100 ends with the box at y 100 to 115, still above the floor at 128,
  // so the distance limit stopped it. Going up 5 from 60, the box at 55 to 70 still overlaps the
  // block at 64.
  struct Case {
    const char* function;
    std::vector<double> args;
    double x, y;  // start
    double ex, ey;  // end
  } cases[] = {
      {"move_contact_solid", {0, 0}, 0, 0, 48, 0},        // stops one step before the wall
      {"move_contact_solid", {0, 10}, 0, 0, 10, 0},       // at most maxdist steps
      {"move_contact_solid", {0, 0}, 60, 0, 60, 0},       // started inside: nothing moves
      {"move_contact_solid", {270, 100}, 0, 0, 0, 100},   // passes the non-solid block
      {"move_contact_all", {270, 100}, 0, 0, 0, 48},      // stops at it
      {"move_outside_all", {90, 5}, 0, 60, 0, 55},        // still inside after 5 steps
      {"move_outside_solid", {180, 0}, 60, 0, 48, 0},     // first free place
      {"move_outside_solid", {180, 0}, 0, 60, 0, 60},     // not solid: already outside
      {"move_contact", {0}, 0, 0, 48, 0},                 // free: into contact
      {"move_contact", {180}, 60, 0, 48, 0},              // inside: out of it
  };
  for (const Case& c : cases) {
    CInstance* self = Add(mover, c.x, c.y);
    int index = FunctionFindBuiltin(U16(c.function));
    RValue a[MAX_ARGUMENTS], r;
    for (size_t k = 0; k < c.args.size(); ++k) a[k] = RValue(c.args[k]);
    FunctionTable()[index].f_routine(self, self, int(c.args.size()), a, r);
    EXPECT_NEAR(self->i_x, c.ex, 1e-9) << c.function << " from " << c.x << "," << c.y;
    EXPECT_NEAR(self->i_y, c.ey, 1e-9) << c.function << " from " << c.x << "," << c.y;
    self->i_marked = true;
  }
}

TEST_F(Movement, Bounce) {
  Scene();
  // At x 46, a step of 4 puts the box edge at 65, over the column, while the step of 2 in y meets
  // nothing, so only hspeed flips. At (282, 282) either axis alone misses the block at 300, and
  // only both together reach it.
  struct Case {
    const char* name;
    const char* function;
    bool advanced;
    double x, y, xprev, yprev, hs, vs;
    double ex, ey, ehs, evs;
  } cases[] = {
      {"vertical wall reverses hspeed only", "move_bounce_solid", false, 46, 40, 46, 40, 4, 2, 46, 40, -4, 2},
      {"floor reverses vspeed only", "move_bounce_solid", false, 20, 110, 20, 110, 1, 4, 20, 110, 1, -4},
      {"only the diagonal blocked reverses both", "move_bounce", false, 282, 282, 282, 282, 4, 4, 282, 282, -4, -4},
      {"inside: back to the previous place", "move_bounce_solid", false, 60, 40, 50, 40, 10, 0, 50, 40, -10, 0},
      {"non-solid ignored", "move_bounce_solid", false, 0, 46, 0, 46, 0, 4, 0, 46, 0, 4},
      {"non-solid bounces all", "move_bounce_all", false, 0, 46, 0, 46, 0, 4, 0, 46, 0, -4},
      {"precise off the wall", "move_bounce_solid", true, 46, 40, 46, 40, 4, 0, 46, 40, -4, 0},
      {"precise off the floor", "move_bounce_solid", true, 20, 110, 20, 110, 0, 4, 20, 110, 0, -4},
      {"precise in the open keeps going", "move_bounce_solid", true, 300, 20, 300, 20, 2, -2, 300, 20, 2, -2},
  };
  for (const Case& c : cases) {
    CInstance* self = Add(mover, c.x, c.y);
    self->i_xprevious = c.xprev;
    self->i_yprevious = c.yprev;
    self->Sethspeed(c.hs);
    self->Setvspeed(c.vs);
    // The advanced flag is the only argument.
    Call(self, c.function, {c.advanced ? 1.0 : 0.0});
    // The bounce changes speeds only, except when self starts inside a solid, where it is put back
    // at its previous place.
    EXPECT_EQ(self->i_x, c.ex) << c.name;
    EXPECT_EQ(self->i_y, c.ey) << c.name;
    EXPECT_NEAR(self->i_hspeed, c.ehs, 1e-9) << c.name;
    EXPECT_NEAR(self->i_vspeed, c.evs, 1e-9) << c.name;
    self->i_marked = true;
  }
}

TEST_F(Movement, RandomPlacementSnapsAndKeepsFree) {
  Scene();
  CInstance* self = Add(mover, 500, 400);
  for (int k = 0; k < 20; ++k) {
    Call(self, "move_random", {32, 32});
    EXPECT_EQ(std::fmod(self->i_x, 32), 0) << self->i_x;
    EXPECT_EQ(std::fmod(self->i_y, 32), 0) << self->i_y;
    EXPECT_LE(self->i_bbox.right, 639);  // the box stays in the room
    EXPECT_EQ(Call(self, "place_free", {self->i_x, self->i_y}), 1);
  }
  // A solid instance over the whole room: no try succeeds and self stays.
  Add(wall, 0, 0)->Setimagescalex(50);
  room->r_instance.back()->Setimagescaley(50);
  self->SetPosition(3, 5);
  Call(self, "move_random", {0, 0});
  EXPECT_EQ(self->i_x, 3);
  EXPECT_EQ(self->i_y, 5);
}

TEST_F(Movement, PlaceFreePutsSelfBack) {
  Scene();
  CInstance* self = Add(mover, 10.25, 7.5);
  const RBox before = self->i_bbox;
  // Each test moves self to the place and back, so afterwards the position and box are as before.
  EXPECT_EQ(Call(self, "place_free", {60, 0}), 0);
  EXPECT_EQ(Call(self, "place_free", {200, 200}), 1);
  EXPECT_EQ(Call(self, "place_empty", {0, 60}), 0);
  EXPECT_EQ(Call(self, "place_free", {0, 60}), 1);  // the block there is not solid
  EXPECT_EQ(self->i_x, 10.25);
  EXPECT_EQ(self->i_y, 7.5);
  EXPECT_EQ(self->i_bbox.left, before.left);
  EXPECT_EQ(self->i_bbox.bottom, before.bottom);
}

TEST_F(Movement, SnapWrapAndMotion) {
  mover = Object(block);
  Start(200, 100);
  CInstance* self = Add(mover, 37, 50);
  // With spacing 16 the y of 50 is off the grid, while 25 divides it; a spacing of 0 skips that
  // axis.
  EXPECT_EQ(Call(self, "place_snapped", {0, 16}), 0);  // only y is tested
  EXPECT_EQ(Call(self, "place_snapped", {0, 25}), 1);
  EXPECT_EQ(Call(self, "place_snapped", {37.0005, 0}), 1);
  // x 37 snaps to 32, and y, with spacing 0, stays.
  Call(self, "move_snap", {16, 0});
  EXPECT_EQ(self->i_x, 32);
  EXPECT_EQ(self->i_y, 50);

  self->SetPosition(-11, 130);
  Call(self, "move_wrap", {1, 0, 10});
  EXPECT_EQ(self->i_x, 209);  // -11 + 200 + 20
  EXPECT_EQ(self->i_y, 130);  // vertical not asked
  // y 130 lies past the 100-high room and wraps to 30.
  Call(self, "move_wrap", {0, 1, 0});
  EXPECT_EQ(self->i_y, 30);

  self->SetPosition(0, 0);
  // (30, -40) is 50 away, so speed 2 splits into 2 * 30/50 = 1.2 and 2 * -40/50 = -1.6.
  Call(self, "move_towards_point", {30, -40, 2});
  EXPECT_NEAR(self->i_hspeed, 1.2, 1e-12);
  EXPECT_NEAR(self->i_vspeed, -1.6, 1e-12);
  Call(self, "motion_set", {90, 5});
  EXPECT_EQ(self->i_hspeed, 0);
  // Direction 90 points up, which makes vspeed negative.
  EXPECT_EQ(self->i_vspeed, -5);
  Call(self, "motion_add", {0, 5});
  EXPECT_EQ(self->i_direction, 45);
  // Adding 5 to the right to 5 upward gives (5, -5): direction 45 and speed sqrt(50).
  EXPECT_NEAR(self->i_speed, std::sqrt(50.0), 1e-12);
}

}  // namespace
