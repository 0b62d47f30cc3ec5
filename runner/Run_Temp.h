#pragma once
// The runner's temporary folder: created at start, removed with everything in
// it at exit, also after a failure or a terminating signal.
#include <cstdint>
#include <string>
#include <vector>

// Base: the first line of "tempdir.txt" beside the executable, else $TMPDIR,
// else /tmp. Shows the runner's message and returns false when no folder could be made.
bool TempFolderCreate(const std::string& exe_dir);
// The same with the bases to try, in order; the first one where a folder can be made wins.
// The folder is new (made with mode 0700, never one that existed); `seed`
// fixes the names tried (tests), 0 picks them at random.
bool TempFolderCreateIn(const std::vector<std::string>& bases, uint32_t seed = 0);
const std::string& TempFolder();
void TempFolderRemove();
