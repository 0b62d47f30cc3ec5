#pragma once
// The game the runner carries inside itself (examples/demo, packed by the build):
// `quillon` started with no game plays it.
#include <cstdint>
#include <vector>

std::vector<uint8_t> DemoBlock();
