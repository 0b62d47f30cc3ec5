/*
 * Routes variable reads and writes either to an instance's own variable store or to the built-in
 * variable accessors. It also resolves a number to instances of the current world. The world is a
 * replaceable pointer that starts at an empty world with no instances, and CodeWorldSet swaps it.
 * A read through a number uses the first live match. A write through a number goes to every live
 * match.
 */
#include "script/Variable_Main.h"

#include "script/Code_Variable.h"
#include "script/Code_World.h"
#include "script/Code_Instance.h"

namespace {

// The world until the game world installs its own: no room, no instances.
class CEmptyWorld : public CCodeWorld {
 public:
  int32_t InstanceCount() override { return 0; }
  CInstance* InstanceAt(int32_t) override { return nullptr; }
  CInstance* InstanceFind(int32_t) override { return nullptr; }
  int32_t ObjectInstanceCount(int32_t) override { return 0; }
  CInstance* ObjectInstanceAt(int32_t, int32_t) override { return nullptr; }
};

CEmptyWorld g_empty_world;
CCodeWorld* g_world = &g_empty_world;

// An instance is live when it is non-null and not marked, so both lookups skip marked instances.
bool Live(const CInstance* inst) { return inst && !Core(inst)->i_marked; }

CInstance* FirstOf(int32_t number) {
  CCodeWorld& w = CodeWorld();
  // -3 stands for all instances, so the first live one in world order is returned.
  if (number == -3) {
    int32_t n = w.InstanceCount();
    for (int32_t i = 0; i < n; ++i)
      if (CInstance* inst = w.InstanceAt(i); Live(inst)) return inst;
    return nullptr;
  }
  // Numbers from 100000 up are instance ids and are looked up directly instead of by object.
  if (number >= 100000) {
    CInstance* inst = w.InstanceFind(number);
    return Live(inst) ? inst : nullptr;
  }
  // Any other negative number names nothing.
  if (number < 0) return nullptr;
  int32_t n = w.ObjectInstanceCount(number);
  for (int32_t i = 0; i < n; ++i)
    if (CInstance* inst = w.ObjectInstanceAt(number, i); Live(inst)) return inst;
  return nullptr;
}

}  // namespace

CCodeWorld& CodeWorld() { return *g_world; }
// One static core is reset to defaults on each call, so a pointer returned earlier sees the reset
// too.
CInstance* CCodeWorld::BlankInstance() {
  static CInstanceCore blank;
  blank = CInstanceCore();
  return reinterpret_cast<CInstance*>(&blank);
}

// Null reinstalls the empty world, so CodeWorld never dereferences null.
void CodeWorldSet(CCodeWorld* world) { g_world = world ? world : &g_empty_world; }

bool InstanceVarGet(CInstance* instance, int32_t ind, int32_t arrind, RValue& value) {
  // Indices above VAR_BUILTIN_LAST are user variables in the instance's store; the rest go through
  // the built-in table's getter.
  if (ind > VAR_BUILTIN_LAST) return Core(instance)->i_vars.GetVar(ind, arrind, value);
  const RBuiltinVar* b = BuiltinVarGet(ind);
  return b && b->b_get && b->b_get(instance, arrind, value);
}

bool InstanceVarSet(CInstance* instance, int32_t ind, int32_t arrind, const RValue& value) {
  if (ind > VAR_BUILTIN_LAST) {
    Core(instance)->i_vars.SetVar(ind, arrind, value);
    return true;
  }
  const RBuiltinVar* b = BuiltinVarGet(ind);
  // An unknown, read-only or setter-less built-in rejects the write with false.
  if (!b || !b->b_writable || !b->b_set) return false;
  return b->b_set(instance, arrind, value);
}

bool ObjectVarGet(int32_t number, int32_t ind, int32_t arrind, RValue& value) {
  CInstance* inst = FirstOf(number);
  return inst && InstanceVarGet(inst, ind, arrind, value);
}

bool ObjectVarSet(int32_t number, int32_t ind, int32_t arrind, const RValue& value) {
  CCodeWorld& w = CodeWorld();
  if (number >= 100000) {
    CInstance* inst = w.InstanceFind(number);
    // An id with no live instance writes nothing but still reports success.
    return Live(inst) ? InstanceVarSet(inst, ind, arrind, value) : true;
  }
  if (number < 0 && number != -3) return false;
  bool ok = true;
  int32_t n = number == -3 ? w.InstanceCount() : w.ObjectInstanceCount(number);
  for (int32_t i = 0; i < n; ++i) {
    CInstance* inst = number == -3 ? w.InstanceAt(i) : w.ObjectInstanceAt(number, i);
    // The result is that of the last live instance written; with no live match it stays true.
    if (Live(inst)) ok = InstanceVarSet(inst, ind, arrind, value);
  }
  return ok;
}
