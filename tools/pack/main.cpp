// quillon-pack: builds, unpacks and binds game data blocks.
#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "usage: quillon-pack (build|unpack|bind|check|functions) ...\n");
  return 2;
}
