#pragma once
// Secure mode: a process-wide switch under which the runner refuses whatever
// could write outside the game's own folder or run foreign code.

// Determines the flag from the development environment's preferences in the
// registry; called once at initialisation, before the functions are registered.
void SecureModeInit();
bool SecureMode();
// Fixes the flag directly, for tests and for a runner that decides it itself.
void SecureModeSet(bool secure);
