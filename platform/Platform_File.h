#pragma once
// Whole-file helpers over native paths.
#include <optional>
#include <string>

// The whole content of a file, or nullopt when it cannot be read.
std::optional<std::string> FileReadAll(const std::string& path);

// Replaces the file with `bytes` so that it is either the old file or the
// complete new one, even when the process dies in between: the bytes go to a
// new file in the same folder, which is then renamed over the old one.
// The file gets `forcedMode` when given; otherwise an existing file keeps its
// mode and a new one gets 0644.
bool FileWriteAtomic(const std::string& path, const std::string& bytes, std::optional<unsigned> forcedMode = {});

// Called after the new file is complete and before it replaces the old one;
// lets tests stop the process at the worst moment.
extern void (*g_fileBeforeReplace)();
