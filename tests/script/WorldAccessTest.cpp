// Variables of other instances and `with`, against a small world of instances.
#include <gtest/gtest.h>

#include <deque>

#include "script/Code_Function.h"
#include "script/Code_World.h"
#include "tests/script/ScriptFixture.h"

namespace {

// Objects 0 (wall) and 1 (a child of wall); instances ids from 100001.
class CTestWorld : public CCodeWorld {
 public:
  // A deque keeps pointers to earlier instances valid when Add appends, and w_list holds those
  // pointers.
  std::deque<CInstance> w_store;
  std::vector<CInstance*> w_list;

  CInstance* Add(int32_t object) {
    w_store.emplace_back();
    CInstance* inst = &w_store.back();
    // Ids follow the order of adding: the first instance gets 100001, the second 100002.
    inst->i_id = 100001 + static_cast<int32_t>(w_store.size()) - 1;
    inst->i_object_index = object;
    w_list.push_back(inst);
    return inst;
  }
  int32_t InstanceCount() override { return static_cast<int32_t>(w_list.size()); }
  CInstance* InstanceAt(int32_t p) override { return w_list[p]; }
  CInstance* InstanceFind(int32_t id) override {
    for (CInstance* i : w_list)
      if (i->i_id == id) return i;
    return nullptr;
  }
  std::vector<CInstance*> Of(int32_t object) {
    std::vector<CInstance*> out;
    for (CInstance* i : w_list)
      if (i->i_object_index == object || (object == 0 && i->i_object_index == 1)) out.push_back(i);
    return out;
  }
  int32_t ObjectInstanceCount(int32_t object) override { return static_cast<int32_t>(Of(object).size()); }
  // Of rebuilds the list on every call, so an index is read against the current instances.
  CInstance* ObjectInstanceAt(int32_t object, int32_t p) override { return Of(object)[p]; }
};

// The registered built-ins are captureless lambdas, so they reach the current world through this
// global.
CTestWorld* g_world = nullptr;

class WorldAccess : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Each test gets a fresh world, while the functions are registered only once because they
    // outlive a single test.
    world = CTestWorld();
    g_world = &world;
    CodeWorldSet(&world);
    if (FunctionFindBuiltin(u"test_create") < 0) {
      FunctionRegister(u"test_create", [](CInstance*, CInstance*, int, RValue* a, RValue& r) {
        r.SetReal(g_world->Add(static_cast<int32_t>(a[0].val))->i_id);
      }, 1);
      FunctionRegister(u"test_destroy", [](CInstance* self, CInstance*, int, RValue*, RValue&) {
        // test_destroy only marks the instance; the tests below expect marked instances to be
        // skipped.
        self->i_marked = true;
      }, 0);
    }
  }
  void TearDown() override {
    CodeWorldSet(nullptr);
    ScriptTest::TearDown();
  }
  double VarOf(CInstance* inst, const char16_t* name) {
    RValue v;
    inst->i_vars.GetVar(VarNameIndex(name), 0, v);
    return v.val;
  }
  CTestWorld world;
};

TEST_F(WorldAccess, WithAllVisitsEachInstanceOnceAndNotNewOnes) {
  CInstance* a = world.Add(0);
  CInstance* b = world.Add(1);
  // n ends at 2 with four instances present, so the two created inside the loop were not visited.
  EXPECT_EQ(Run(u"n = 0; with (all) { other.n += 1; test_create(2) }", a), u"");
  EXPECT_EQ(VarOf(a, u"n"), 2);
  EXPECT_EQ(world.w_list.size(), 4u);
  EXPECT_EQ(Run(u"with (all) test_destroy(); k = 0; with (all) k += 1", b), u"");
  // Every instance is marked, so the second with visits none and k stays 0, even though the code
  // itself runs for b.
  EXPECT_EQ(VarOf(b, u"k"), 0);
}

TEST_F(WorldAccess, ObjectIndexWritesEveryInstanceAndReadsTheFirst) {
  CInstance* a = world.Add(0);
  CInstance* b = world.Add(1);
  CInstance* c = world.Add(2);
  // (0) writes both a and its child b, then (1) sets b to 6; a read through (0) takes the first
  // instance, a, and gives 5.
  EXPECT_EQ(Run(u"(0).solidity = 5; (1).solidity = 6; v = (0).solidity", c), u"");
  EXPECT_EQ(VarOf(a, u"solidity"), 5);
  EXPECT_EQ(VarOf(b, u"solidity"), 6);
  EXPECT_EQ(VarOf(c, u"v"), 5);
  EXPECT_EQ(Run(u"with (0) hits = 1", c), u"");
  EXPECT_EQ(VarOf(b, u"hits"), 1);
  // No instance of object 3 exists, so reading through it reports an unknown variable.
  EXPECT_NE(Run(u"v = (3).solidity", c).find(u"Unknown variable solidity"), std::u16string::npos);
}

TEST_F(WorldAccess, InstanceIds) {
  CInstance* a = world.Add(0);
  CInstance* b = world.Add(0);
  // 3 plus 1 gives 4 for b; the write to an id with no instance is dropped without a message.
  EXPECT_EQ(Run(u"(100002).w = 3; with (100002) w += 1; (999999).w = 1", a), u"");
  EXPECT_EQ(VarOf(b, u"w"), 4);
  b->i_marked = true;
  // A marked instance takes no writes, and a read from it reports an unknown variable.
  EXPECT_EQ(Run(u"(100002).w = 9", a), u"");  // silently ignored
  EXPECT_EQ(VarOf(b, u"w"), 4);
  EXPECT_NE(Run(u"v = (100002).w", a).find(u"Unknown variable w"), std::u16string::npos);
}

// One piece of code meets the same names at other places in each instance's list.
TEST_F(WorldAccess, PlainVariablesOfEachInstanceWhateverTheirOrder) {
  CInstance* a = world.Add(0);
  CInstance* b = world.Add(0);
  EXPECT_EQ(Run(u"p = 1; q = 2; r[1] = 3", a), u"");
  EXPECT_EQ(Run(u"r[1] = 30; q = 20; p = 10; s = 0", b), u"");
  // a gives 100 + 20 + 3 = 123 and b gives 1000 + 200 + 30 = 1230, although the variables stand in
  // different orders in their lists.
  EXPECT_EQ(Run(u"with (all) { s = p * 100 + q * 10 + r[1]; q += 1; r[1] -= 1 }", a), u"");
  EXPECT_EQ(VarOf(a, u"s"), 123);
  EXPECT_EQ(VarOf(b, u"s"), 1230);
  EXPECT_EQ(VarOf(a, u"q"), 3);
  EXPECT_EQ(VarOf(b, u"q"), 21);
  EXPECT_NE(Run(u"with (all) t = u + 1", a).find(u"Unknown variable u"), std::u16string::npos);
}

TEST_F(WorldAccess, AllAndNooneAsObjects) {
  CInstance* a = world.Add(0);
  CInstance* b = world.Add(1);
  EXPECT_EQ(Run(u"all.q = 2; v = all.q", a), u"");
  EXPECT_EQ(VarOf(b, u"q"), 2);
  // instance_count is 2, giving 20, plus 1 because instance_id[1] is 100002; the total is 21.
  EXPECT_EQ(Run(u"v = instance_count * 10 + (instance_id[1] == 100002)", a), u"");
  EXPECT_EQ(VarOf(a, u"v"), 21);
}

}  // namespace
