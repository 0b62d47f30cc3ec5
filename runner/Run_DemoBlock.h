#pragma once
// The game the runner carries inside itself (examples/demo, packed by the build):
// `quillon` started with no game plays it.
#include <cstdint>
#include <vector>

// In the executable the block follows these eight bytes and its size (a
// little-endian 64-bit integer), so that tools can find it in the file:
// `quillon-pack unpack quillon` gives back the demo's project.
#define QUILLON_DEMO_MAGIC "QLDEMOBK"

std::vector<uint8_t> DemoBlock();
