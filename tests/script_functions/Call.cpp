/*
 * Runs a registered built-in straight through its routine pointer while stderr is redirected into
 * a pipe, then splits what it printed into lines for TakeMessages. Call registers every function,
 * looks the name up, copies the arguments into a fixed slot array and calls the routine with null
 * first two pointers. Each call replaces the previous messages.
 */
#include "runner/Run_Libraries.h"
#include "tests/script_functions/Call.h"

#include <cassert>
#include <cstdio>
#include <unistd.h>

#include "script/Code_Error.h"

// The tests see the messages through the error channel's own output: stderr is
// redirected into a pipe around each call.
namespace {
std::vector<std::string> g_messages;

std::string Capture(void (*body)(void*), void* context) {
  // Flushing before the swap keeps earlier buffered stderr text out of the capture. Flushing after
  // body pushes its buffered text into the pipe before fd 2 is restored.
  std::fflush(stderr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  int saved = dup(2);
  dup2(fds[1], 2);
  close(fds[1]);
  body(context);
  std::fflush(stderr);
  // Restoring fd 2 closes the last write end of the pipe, so the read loop below ends at end of
  // file.
  dup2(saved, 2);
  close(saved);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  close(fds[0]);
  return out;
}
}  // namespace

RValue Call(const char* name, std::initializer_list<RValue> args) {
  FunctionsRegisterAll();
  int index = FunctionFindBuiltin(U16(name));
  assert(index >= 0 && "function not registered");
  const RFunction& f = FunctionTable()[index];
  // A negative f_argnumb accepts any count; otherwise the count must match exactly.
  assert(f.f_argnumb < 0 || f.f_argnumb == static_cast<int>(args.size()));
  struct Ctx {
    const RFunction* f;
    RValue slots[MAX_ARGUMENTS];
    int argc;
    RValue result;
  } ctx{&f, {}, static_cast<int>(args.size()), {}};
  int i = 0;
  for (const auto& v : args) ctx.slots[i++] = v;
  std::string out = Capture(
      [](void* p) {
        auto* c = static_cast<Ctx*>(p);
        c->f->f_routine(nullptr, nullptr, c->argc, c->slots, c->result);
      },
      &ctx);
  g_messages.clear();
  size_t start = 0;
  // A trailing newline adds no empty entry: "a\nb\n" gives "a" and "b".
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    g_messages.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return ctx.result;
}

std::vector<std::string> TakeMessages() {
  auto out = std::move(g_messages);
  g_messages.clear();
  return out;
}
