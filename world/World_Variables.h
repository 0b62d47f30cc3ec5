#pragma once
// Binds the instance, room and run-state built-in variables to the world and
// installs the current room as the world that script code reaches.
void WorldVariablesBind();
