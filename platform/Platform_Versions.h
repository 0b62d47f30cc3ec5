#pragma once
// What `--version` prints: our version and the versions of the main libraries
// as they are loaded in this process (not as they were at build time).
#include <string>

// "0.1"
const char* QuillonVersion();
// "NAME VERSION" lines, one per library, each ending with a line feed.
std::string LibraryVersions();
// The whole `--version` text of a program: "PROGRAM VERSION" and the library lines.
std::string VersionText(const char* program);
