#pragma once
// What script code needs from the game world: the current room's instances,
// the per-object lists (with descendants) and lookup by id. The world
// installs its implementation; until then the default world has no instances.
#include <cstdint>

class CInstance;

class CCodeWorld {
 public:
  virtual ~CCodeWorld() = default;
  // The room's instance list at this moment; entries may be null or marked.
  virtual int32_t InstanceCount() = 0;
  virtual CInstance* InstanceAt(int32_t position) = 0;
  // The instance with that id, marked or not, or null.
  virtual CInstance* InstanceFind(int32_t id) = 0;
  // Instances of an object and of every object derived from it, in list order.
  virtual int32_t ObjectInstanceCount(int32_t object) = 0;
  virtual CInstance* ObjectInstanceAt(int32_t object, int32_t position) = 0;
  // A fresh instance with every default, in no room, for code run outside
  // any instance (the values of constants). Valid until the next call. The
  // default has only the interpreter's part of an instance, which is all
  // there is to see until the world registers its instance variables.
  virtual CInstance* BlankInstance();
};

CCodeWorld& CodeWorld();
// Installs a world (null restores the empty default). The caller keeps ownership.
void CodeWorldSet(CCodeWorld* world);
