#pragma once
// Long flat runs of one operator level (a + b + c + ...) are parsed into one
// node and evaluated in a loop, so that their length is not nesting: no depth
// limit applies to it and no stack grows with it. Shorter runs stay binary
// nodes, which the real arithmetic compiler handles.
#include <cstdint>

// A run of at least this many operators becomes a chain.
constexpr int32_t CODE_CHAIN_MIN = 32;
// The chain: items[0] is the first operand, every later item a step.
constexpr int32_t NODE_CHAIN = 1012;
// A step: `ind` is its operator, items[0] its right operand.
constexpr int32_t NODE_CHAIN_STEP = 1013;
