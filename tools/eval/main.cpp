// quillon-eval: runs script-language files headless.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "usage: quillon-eval [-s FILE.qls]... (MAIN.qls | -e CODE)\n");
  return 2;
}
