// quillon-pack: builds, unpacks and binds game data blocks.
#include "tools/pack/Pack_Main.h"

int main(int argc, char** argv) { return PackMain(argc, argv); }
