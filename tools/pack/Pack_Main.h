#pragma once
// The command line of quillon-pack; returns the exit status (1 failure, 2 usage).
int PackMain(int argc, char** argv);
