/* A native library that the extension tests load and call: reals, strings,
   0 to 16 arguments, string results and a call counter. */
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static int calls;
static char buffer[512];

EXPORT double qt_answer(void) { return 42; }
EXPORT double qt_add(double a, double b) { return a + b; }
EXPORT double qt_length(const char* s) { return (double)strlen(s); }
EXPORT const char* qt_null(void) { return NULL; }

EXPORT const char* qt_concat(const char* a, const char* b) {
  snprintf(buffer, sizeof buffer, "%s%s", a, b);
  return buffer;
}

EXPORT const char* qt_echo(const char* s) {
  snprintf(buffer, sizeof buffer, "%s", s);
  return buffer;
}

EXPORT const char* qt_mixed(double a, const char* s, double b, const char* t) {
  snprintf(buffer, sizeof buffer, "%g|%s|%g|%s", a, s, b, t);
  return buffer;
}

/* Each argument weighed by its position, so a swapped or lost one shows. */
EXPORT double qt_weigh5(double a, double b, double c, double d, double e) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e;
}
EXPORT double qt_weigh8(double a, double b, double c, double d, double e, double f, double g, double h) {
  return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}
EXPORT double qt_weigh16(double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8,
                         double a9, double a10, double a11, double a12, double a13, double a14, double a15,
                         double a16) {
  return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 + 11 * a11 +
         12 * a12 + 13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}

/* Counts its calls; returns the count so far. */
EXPORT double qt_record(double x) {
  (void)x;
  return ++calls;
}
EXPORT double qt_calls(void) { return calls; }

/* An initialisation function: counts the game starts it saw. */
static int starts;
EXPORT double qt_start(void) { return ++starts; }
EXPORT double qt_starts(void) { return starts; }
