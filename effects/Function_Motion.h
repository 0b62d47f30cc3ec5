#pragma once
// Script functions that move instances and ask where they are.
void RegisterPlacementFunctions();
// Motion planning: straight steps, potential fields and grids. Registered
// right after the path functions, where they have always stood in the table.
void RegisterMotionPlanningFunctions();
