#pragma once
// The script functions of 3D mode, lights, transformations and models.

// Registers them all, in a fixed order.
void Register3DFunctions();
