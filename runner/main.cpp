// quillon: plays a game data block.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "quillon: no game loader yet\n");
  return 1;
}
