#include "runner/Run_Priority.h"

#include <sys/resource.h>

#include <cerrno>

void ProcessPriorityApply(int setting) {
  int raise = setting == 1 ? 5 : setting == 2 ? 10 : 0;
  if (raise == 0) return;
  errno = 0;
  int now = getpriority(PRIO_PROCESS, 0);
  if (now == -1 && errno != 0) return;
  // Failure (no privilege) is expected for ordinary users and changes nothing.
  (void)setpriority(PRIO_PROCESS, 0, now - raise);
}
