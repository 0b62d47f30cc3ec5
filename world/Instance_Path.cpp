/*
 * Holds the one installed path-advance callback; with none installed, advancing returns false.
 */
#include "world/Instance_Path.h"

namespace {
TPathAdvance g_advance = nullptr;
}

void InstancePathSetAdvance(TPathAdvance advance) { g_advance = advance; }
bool InstancePathAdvance(CInstance& instance) { return g_advance ? g_advance(instance) : false; }
