// Feeds arbitrary datagrams to the multiplayer decoders (session packets,
// items, session queries and answers): each must be refused or accepted
// cleanly, and what is accepted must encode back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "multiplayer/Net_Wire.h"

namespace {
void SameBytes(const std::vector<uint8_t>& again, const uint8_t* data, size_t size) {
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RNetPacket packet;
  if (NetDecodePacket(data, size, packet)) SameBytes(NetEncodePacket(packet), data, size);
  TMess item;
  if (NetDecodeItem(data, size, item)) {
    std::vector<uint8_t> again;
    NetEncodeItem(item, again);
    SameBytes(again, data, size);
  }
  RNetQuery query;
  if (NetDecodeQuery(data, size, query)) SameBytes(NetEncodeQuery(query), data, size);
  RNetAnswer answer;
  if (NetDecodeAnswer(data, size, answer)) SameBytes(NetEncodeAnswer(answer), data, size);
  return 0;
}
