#pragma once
// Prepares the script language: built-in variables, functions and constants.
// Call once at start-up, before any code is compiled; later calls do nothing.
void CodeInitialize();
