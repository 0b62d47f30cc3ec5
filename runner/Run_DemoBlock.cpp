// Built only into the `quillon` executable: the block is packed by quillon-pack,
// which itself links the core library.
#include "runner/Run_DemoBlock.h"

#ifndef QUILLON_DEMO_BLOCK
#error "QUILLON_DEMO_BLOCK names the packed demo block"
#endif

__asm__(".pushsection .rodata\n"
        ".balign 16\n"
        "quillon_demo_block_start:\n"
        ".incbin \"" QUILLON_DEMO_BLOCK "\"\n"
        "quillon_demo_block_end:\n"
        ".popsection\n");

extern "C" const uint8_t quillon_demo_block_start[];
extern "C" const uint8_t quillon_demo_block_end[];

std::vector<uint8_t> DemoBlock() { return {quillon_demo_block_start, quillon_demo_block_end}; }
