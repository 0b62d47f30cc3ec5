#pragma once
// Following paths belongs to the path work; until it installs its advance,
// an instance on a path does not move along it.
class CInstance;

using TPathAdvance = bool (*)(CInstance& instance);  // true at the end of the path
void InstancePathSetAdvance(TPathAdvance advance);
bool InstancePathAdvance(CInstance& instance);
