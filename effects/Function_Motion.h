#pragma once
// Script functions that move instances and ask where they are.
void RegisterPlacementFunctions();
