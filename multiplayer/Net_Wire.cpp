/*
 * Encodes and decodes everything the session layer puts on the wire: session packets, the items
 * they carry, and the datagrams that look for sessions. CWriter appends fixed-size numbers and
 * counted UTF-16 text to a byte vector. CReader reads the same shapes back and stays failed after
 * its first short or invalid read. Because of that, the decoders can read every field of a kind
 * without checking each one and test only once at the end, with Done(), that all reads succeeded
 * and every byte was used. Each decoder fills a local value and copies it into the caller's object
 * only on success, so a refused buffer leaves that object untouched.
 */
#include "multiplayer/Net_Wire.h"

#include <algorithm>
#include <cstring>

namespace {

// Datagrams that find sessions share the session port with ENet, so they
// begin with a mark that ENet's own headers do not produce.
constexpr uint8_t kFindMark[4] = {'Q', 'L', 'M', 'P'};
constexpr uint8_t kFindQuery = 0x51;
constexpr uint8_t kFindAnswer = 0x52;

// Appends to the caller's vector and never clears it; the find encoders depend on this to write
// after the mark they already put in.
class CWriter {
 public:
  explicit CWriter(std::vector<uint8_t>& out) : w_out(out) {}
  void U8(uint8_t v) { w_out.push_back(v); }
  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void F64(double v) { Bytes(&v, 8); }
  void Guid(const TGuid& g) { Bytes(g.data(), g.size()); }
  // A count and the code units; longer texts are cut to `max`.
  void Text(const std::u16string& s, uint32_t max) {
    // Longer text is cut, not refused: a 40000-unit string with max 32000 writes the count 32000
    // and only the first 32000 units.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(s.size(), max));
    U32(n);
    for (uint32_t i = 0; i < n; ++i) U16(static_cast<uint16_t>(s[i]));
  }

 private:
  // Little-endian: the machines this runs on keep their numbers that way.
  void Bytes(const void* p, size_t n) {
    const size_t at = w_out.size();
    w_out.resize(at + n);
    std::memcpy(w_out.data() + at, p, n);
  }
  std::vector<uint8_t>& w_out;
};

// Every read checks the room left; after the first failure all reads fail.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : r_data(data), r_size(size) {}
  bool U8(uint8_t& v) { return Bytes(&v, 1); }
  bool U16(uint16_t& v) { return Bytes(&v, 2); }
  bool U32(uint32_t& v) { return Bytes(&v, 4); }
  bool I32(int32_t& v) { return Bytes(&v, 4); }
  bool F64(double& v) { return Bytes(&v, 8); }
  bool Guid(TGuid& g) { return Bytes(g.data(), g.size()); }
  // Any byte other than 0 or 1 fails the reader, so a flag has exactly one valid encoding.
  bool Flag(bool& v) {
    uint8_t b = 0;
    if (!U8(b) || b > 1) return r_ok = false;
    v = b == 1;
    return true;
  }
  bool Text(std::u16string& s, uint32_t max) {
    uint32_t n = 0;
    if (!U32(n)) return false;
    // The count must fit both the limit and what is left of the buffer
    // before anything is allocated for it.
    if (n > max || static_cast<size_t>(n) * 2 > Left()) return r_ok = false;
    s.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t unit = 0;
      // The result can be ignored here because the check above already proved there is room for
      // all n units.
      U16(unit);
      s[i] = static_cast<char16_t>(unit);
    }
    return r_ok;
  }
  size_t Left() const { return r_size - r_pos; }
  bool Done() const { return r_ok && r_pos == r_size; }
  bool Ok() const { return r_ok; }

 private:
  bool Bytes(void* p, size_t n) {
    // Once r_ok is false, every later read fails, even one that would fit in the bytes left.
    if (!r_ok || Left() < n) return r_ok = false;
    std::memcpy(p, r_data + r_pos, n);
    r_pos += n;
    return true;
  }
  const uint8_t* r_data;
  size_t r_size;
  size_t r_pos = 0;
  bool r_ok = true;
};

// Layout: 1 byte kind, 4 bytes id, 1 byte value kind, then either an 8-byte double or a 4-byte
// count and 2 bytes per unit. The id is written as unsigned and read back as int32, so its bits
// survive the round trip.
void WriteItem(CWriter& w, const TMess& item) {
  w.U8(item.ismessage ? 1 : 0);
  w.U32(static_cast<uint32_t>(item.messid));
  if (item.val.IsString()) {
    w.U8(1);
    w.Text(item.val.Text(), NET_ITEM_STRING_MAX);
  } else {
    w.U8(0);
    w.F64(item.val.val);
  }
}

bool ReadItem(CReader& r, TMess& item) {
  bool isstring = false;
  if (!r.Flag(item.ismessage) || !r.I32(item.messid) || !r.Flag(isstring)) return false;
  if (isstring) {
    std::u16string s;
    if (!r.Text(s, NET_ITEM_STRING_MAX)) return false;
    item.val = RValue(std::move(s));
  } else {
    double v = 0;
    if (!r.F64(v)) return false;
    item.val = RValue(v);
  }
  return true;
}

// Valid only while the kinds stay contiguous from NET_JOIN to NET_REJOIN; a kind added after
// NET_REJOIN must widen this test.
bool IsKnownKind(uint8_t kind) { return kind >= NET_JOIN && kind <= NET_REJOIN; }

}  // namespace

void NetEncodeItem(const TMess& item, std::vector<uint8_t>& out) {
  CWriter w(out);
  WriteItem(w, item);
}

// The wire item carries no player, so the caller's player field is kept and every other field is
// replaced.
bool NetDecodeItem(const uint8_t* data, size_t size, TMess& item) {
  CReader r(data, size);
  TMess got;
  // Trailing bytes after a valid item are refused.
  if (!ReadItem(r, got) || !r.Done()) return false;
  got.player = item.player;
  item = std::move(got);
  return true;
}

std::vector<uint8_t> NetEncodePacket(const RNetPacket& p) {
  std::vector<uint8_t> out;
  out.reserve(64);
  CWriter w(out);
  w.U8(NET_WIRE_VERSION);
  w.U8(p.n_kind);
  switch (p.n_kind) {
    case NET_JOIN:
    case NET_REJOIN:
      w.Guid(p.n_game);
      w.Guid(p.n_instance);
      w.U16(p.n_port);
      w.U32(p.n_id);
      w.Text(p.n_name, NET_PLAYER_NAME_MAX);
      break;
    case NET_WELCOME:
      w.U32(p.n_id);
      w.Guid(p.n_instance);
      w.U8(p.n_migrate ? 1 : 0);
      w.Text(p.n_name, NET_NAME_MAX);
      break;
    case NET_REFUSE:
      w.U8(p.n_reason);
      break;
    case NET_PLAYERS:
      w.U32(p.n_id);
      // The count is capped the same way the loop below is, so it always matches the entries
      // written: 300 players write 256.
      w.U32(static_cast<uint32_t>(std::min(p.n_players.size(), NET_PLAYERS_MAX)));
      for (size_t i = 0; i < p.n_players.size() && i < NET_PLAYERS_MAX; ++i) {
        const RNetPlayer& pl = p.n_players[i];
        w.U32(pl.p_id);
        w.U32(pl.p_host);
        w.U16(pl.p_port);
        w.Text(pl.p_name, NET_PLAYER_NAME_MAX);
      }
      break;
    case NET_SEND:
    case NET_DELIVER:
      w.U32(p.n_id);
      WriteItem(w, p.n_item);
      break;
    case NET_CLOSE:
      break;
  }
  return out;
}

bool NetDecodePacket(const uint8_t* data, size_t size, RNetPacket& p) {
  // Refuses oversized input before reading anything from it.
  if (size > NET_PACKET_MAX) return false;
  CReader r(data, size);
  uint8_t version = 0, kind = 0;
  if (!r.U8(version) || version != NET_WIRE_VERSION || !r.U8(kind) || !IsKnownKind(kind)) return false;
  RNetPacket got;
  got.n_kind = static_cast<ENetKind>(kind);
  switch (got.n_kind) {
    case NET_JOIN:
    case NET_REJOIN:
      r.Guid(got.n_game);
      r.Guid(got.n_instance);
      r.U16(got.n_port);
      r.U32(got.n_id);
      r.Text(got.n_name, NET_PLAYER_NAME_MAX);
      break;
    case NET_WELCOME:
      r.U32(got.n_id);
      r.Guid(got.n_instance);
      r.Flag(got.n_migrate);
      r.Text(got.n_name, NET_NAME_MAX);
      break;
    case NET_REFUSE:
      r.U8(got.n_reason);
      break;
    case NET_PLAYERS: {
      uint32_t count = 0;
      r.U32(got.n_id);
      // Each entry takes at least 14 bytes: a count beyond what the packet
      // holds is refused before anything is reserved for it.
      if (!r.U32(count) || count > NET_PLAYERS_MAX || count > r.Left() / 14) return false;
      got.n_players.resize(count);
      for (RNetPlayer& pl : got.n_players) {
        r.U32(pl.p_id);
        r.U32(pl.p_host);
        r.U16(pl.p_port);
        r.Text(pl.p_name, NET_PLAYER_NAME_MAX);
      }
      break;
    }
    case NET_SEND:
    case NET_DELIVER:
      r.U32(got.n_id);
      if (r.Ok()) ReadItem(r, got.n_item);
      break;
    case NET_CLOSE:
      break;
  }
  if (!r.Done()) return false;
  p = std::move(got);
  return true;
}

std::vector<uint8_t> NetEncodeQuery(const RNetQuery& q) {
  // The mark comes first, so the writer appends the version, kind and game after it.
  std::vector<uint8_t> out(kFindMark, kFindMark + 4);
  CWriter w(out);
  w.U8(NET_WIRE_VERSION);
  w.U8(kFindQuery);
  w.Guid(q.q_game);
  // Content is 4 + 1 + 1 + 16 = 22 bytes; the rest, up to NET_QUERY_SIZE, is zeros.
  out.resize(NET_QUERY_SIZE, 0);
  return out;
}

// Not padded. The largest answer is 4 + 2 + 16 + 16 + 4 + 4 + 4 + 2 × 200 = 450 bytes, which stays
// under the 512-byte query.
std::vector<uint8_t> NetEncodeAnswer(const RNetAnswer& a) {
  std::vector<uint8_t> out(kFindMark, kFindMark + 4);
  CWriter w(out);
  w.U8(NET_WIRE_VERSION);
  w.U8(kFindAnswer);
  w.Guid(a.a_game);
  w.Guid(a.a_instance);
  w.U32(a.a_players);
  w.U32(a.a_maxplayers);
  w.Text(a.a_name, NET_ANSWER_NAME_MAX);
  return out;
}

namespace {
bool ReadFindHeader(CReader& r, uint8_t expected) {
  uint8_t mark[4] = {}, version = 0, kind = 0;
  // The results of these reads can be ignored: on a short buffer the reader is already failed, so
  // the version read below fails as well.
  for (uint8_t& b : mark) r.U8(b);
  return r.U8(version) && r.U8(kind) && std::memcmp(mark, kFindMark, 4) == 0 && version == NET_WIRE_VERSION &&
         kind == expected;
}
}  // namespace

bool NetDecodeQuery(const uint8_t* data, size_t size, RNetQuery& q) {
  CReader r(data, size);
  RNetQuery got;
  // The size must match exactly, so a longer datagram with a valid header is still refused.
  if (size != NET_QUERY_SIZE || !ReadFindHeader(r, kFindQuery)) return false;
  r.Guid(got.q_game);
  // Every byte after the game id must be zero; the loop runs until the buffer is used up.
  for (uint8_t pad = 0; r.Left() > 0;)
    if (!r.U8(pad) || pad != 0) return false;
  if (!r.Done()) return false;
  q = got;
  return true;
}

bool NetDecodeAnswer(const uint8_t* data, size_t size, RNetAnswer& a) {
  if (size > NET_PACKET_MAX) return false;
  CReader r(data, size);
  RNetAnswer got;
  if (!ReadFindHeader(r, kFindAnswer)) return false;
  r.Guid(got.a_game);
  r.Guid(got.a_instance);
  r.U32(got.a_players);
  r.U32(got.a_maxplayers);
  r.Text(got.a_name, NET_ANSWER_NAME_MAX);
  if (!r.Done()) return false;
  a = std::move(got);
  return true;
}
