#pragma once
// The script functions of particle types, systems, their region records and
// the simple effects. None of them reports an error: a missing type, system
// or record makes them do nothing and return 0 (-1 from the create functions
// of region records).
void RegisterParticleFunctions();
