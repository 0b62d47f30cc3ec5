#pragma once
// Objects as the world uses them: event lookup through parents (and through
// the ancestors of the other object for collisions), descent, and compiling
// every action of every object once at start-up.
#include <cstdint>

class CEvent;
class CAction;
class CObject;

// The event of an object (or its nearest ancestor that has it); `found` gets the
// object in which it was found. Null when none.
const CEvent* FindEvent(int32_t object, int32_t type, int32_t number, int32_t* found = nullptr);
bool HasEventRecursive(int32_t object, int32_t type);
bool IsDecendentOf(int32_t object, int32_t ancestor);

// Compiles one action list; errors are reported as fatal with the place set.
bool EventCompile(CEvent& event);
// Every object, event type by type, number by number. False at the first failure.
bool ObjectsCompileAll();
