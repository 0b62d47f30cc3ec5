/*
 * Starts other programs with posix_spawn and an argument vector, and keeps the ids of the started
 * children in a process-wide set. Nonblocking waitpid reaps ended children: ProcessRunning reaps
 * one, ProcessReapFinished reaps all of them, and every start reaps first so the set stays small.
 * ProcessSplitArguments turns one parameter text into the vector that ProcessStart takes.
 */
#include "platform/Platform_Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

extern char** environ;

namespace {
std::set<int>& Children() {
  static std::set<int> children;
  return children;
}

int Spawn(const std::string& program, const std::vector<std::string>& args, bool searchPath) {
  ProcessReapFinished();
  std::vector<char*> argv;
  // argv is the program as spawned, then each argument, then the null terminator; the pointers
  // stay valid because the strings outlive the spawn call.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                      : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn reports failure by its return value, not through pid, which is only set on
  // success.
  if (rc != 0) return -1;
  Children().insert(pid);
  return pid;
}

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::vector<std::string> ProcessSplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  bool inQuotes = false, started = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Example: say "a b" x\"y gives say, a b and x"y; a lone "" still gives one empty argument,
    // because the quote sets started.
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
      current += '"';
      started = true;
      ++i;
    } else if (c == '"') {
      inQuotes = !inQuotes;
      started = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (started) out.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) out.push_back(current);
  return out;
}

int ProcessStart(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty()) return -1;
  // A name with a slash is used as the exact path, without any PATH search.
  if (program.find('/') != std::string::npos) return Spawn(program, args, false);
  // A plain name found in the current folder gets "./" because posix_spawnp would look only on the
  // PATH.
  if (IsFile(program)) return Spawn("./" + program, args, false);
  return Spawn(program, args, true);
}

bool ProcessRunning(int pid) {
  int status;
  pid_t r = waitpid(pid, &status, WNOHANG);
  // Any result other than 0 removes the id from the set, whether the child was reaped now or
  // waitpid failed.
  if (r == 0) return true;
  Children().erase(pid);
  return false;
}

void ProcessReapFinished() {
  auto& children = Children();
  for (auto it = children.begin(); it != children.end();) {
    int status;
    pid_t r = waitpid(*it, &status, WNOHANG);
    it = (r == 0) ? std::next(it) : children.erase(it);
  }
}

bool ProcessOpenDocument(const std::string& target) {
  // A relative name that starts with "-" would be taken as an option.
  std::string argument = (!target.empty() && target[0] == '-') ? "./" + target : target;
  // True only means xdg-open started, not that the target opened.
  return Spawn("xdg-open", {argument}, true) >= 0;
}
