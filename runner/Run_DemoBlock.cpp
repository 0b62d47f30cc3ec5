// Built only into the `quillon` executable: the block is packed by quillon-pack,
// which itself links the core library.
#include "runner/Run_DemoBlock.h"

#include "platform/Platform_Embed.h"

#ifndef QUILLON_DEMO_BLOCK
#error "QUILLON_DEMO_BLOCK names the packed demo block"
#endif

QUILLON_EMBED_FILE(quillon_demo_block, QUILLON_DEMO_BLOCK,
                   ".ascii \"" QUILLON_DEMO_MAGIC "\"\n"
                   ".quad quillon_demo_block_end - quillon_demo_block_start\n");

std::vector<uint8_t> DemoBlock() { return std::vector<uint8_t>(quillon_demo_block_start, quillon_demo_block_end); }
