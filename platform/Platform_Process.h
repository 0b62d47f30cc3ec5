#pragma once
// Starting other programs and opening documents, always with an argument
// vector: nothing a game passes goes through a shell.
#include <string>
#include <vector>

// Splits a command-line parameter text into arguments: blanks separate them,
// double quotes group blanks into one argument, and \" is a literal quote.
std::vector<std::string> ProcessSplitArguments(const std::string& text);

// Starts `program` with `args` in the current folder. A program name without
// a folder is looked up in the current folder first and then on the PATH.
// Returns the process id, or -1 when it could not be started.
int ProcessStart(const std::string& program, const std::vector<std::string>& args);
// Whether the process is still running; reaps it when it has ended.
bool ProcessRunning(int pid);
// Reaps every started process that has ended, so none lingers as a zombie.
void ProcessReapFinished();

// Opens a document, folder or address with the desktop's handler (xdg-open),
// the target as one argument. Returns false when the handler cannot be started.
bool ProcessOpenDocument(const std::string& target);
