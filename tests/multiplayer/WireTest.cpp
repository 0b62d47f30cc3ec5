// The bytes that travel between players: what is accepted comes back the
// same, and anything short, long, or out of its ranges is refused.
#include <gtest/gtest.h>

#include <cstring>

#include "multiplayer/Net_Wire.h"

namespace {

// Encodes one item into a fresh buffer, so each test sees only that item's bytes.
std::vector<uint8_t> Item(const TMess& m) {
  std::vector<uint8_t> out;
  NetEncodeItem(m, out);
  return out;
}

TMess Make(bool message, int32_t id, RValue val) {
  TMess m;
  m.ismessage = message;
  m.messid = id;
  m.val = std::move(val);
  return m;
}

// A real item is 14 bytes: 1 for ismessage, 4 for messid, 1 for the value kind (0 for a real),
// then 8 for the double.
TEST(NetWire, ItemLayoutIsTheGamesOwn) {
  std::vector<uint8_t> real = Item(Make(true, -2, RValue(1.5)));
  ASSERT_EQ(real.size(), 14u);
  EXPECT_EQ(real[0], 1);
  int32_t id;
  // memcpy reads the fields in host byte order, so this layout check matches the little-endian
  // bytes of the text case below.
  std::memcpy(&id, &real[1], 4);
  EXPECT_EQ(id, -2);
  EXPECT_EQ(real[5], 0);
  double v;
  std::memcpy(&v, &real[6], 8);
  EXPECT_EQ(v, 1.5);

  std::vector<uint8_t> text = Item(Make(false, 7, RValue(std::u16string(u"h\u00e9"))));
  // A string item uses value kind 1, a 4-byte count of UTF-16 units (here 2), then two bytes per
  // unit with the low byte first, so "h" plus U+00E9 also comes to 14 bytes.
  const std::vector<uint8_t> expected = {0, 7, 0, 0, 0, 1, 2, 0, 0, 0, 'h', 0, 0xe9, 0};
  EXPECT_EQ(text, expected);
}

TEST(NetWire, ItemsRoundTrip) {
  // Covers zero, a large id, INT32_MIN with an empty string, and a string exactly at
  // NET_ITEM_STRING_MAX.
  const TMess cases[] = {
      Make(true, 0, RValue(0.0)),
      Make(false, 1000000, RValue(-3.25)),
      Make(true, INT32_MIN, RValue(std::u16string())),
      Make(true, 5, RValue(std::u16string(NET_ITEM_STRING_MAX, u'x'))),
  };
  for (const TMess& m : cases) {
    std::vector<uint8_t> bytes = Item(m);
    TMess back;
    ASSERT_TRUE(NetDecodeItem(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.ismessage, m.ismessage);
    EXPECT_EQ(back.messid, m.messid);
    EXPECT_EQ(back.val.Kind(), m.val.Kind());
    // Reals are compared only when the original was a real; for strings the line compares the
    // value with itself.
    EXPECT_EQ(back.val.val, m.val.IsReal() ? m.val.val : back.val.val);
    EXPECT_EQ(back.val.Text(), m.val.Text());
  }
}

// The decoder refuses counts over the limit, so a string 10 units too long must be cut when it is
// encoded, and it decodes at exactly the limit.
TEST(NetWire, LongStringsAreCut) {
  std::vector<uint8_t> bytes = Item(Make(true, 1, RValue(std::u16string(NET_ITEM_STRING_MAX + 10, u'y'))));
  TMess back;
  ASSERT_TRUE(NetDecodeItem(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.val.Text().size(), NET_ITEM_STRING_MAX);
}

TEST(NetWire, EveryTruncationAndExtraByteIsRefused) {
  RNetPacket players;
  players.n_kind = NET_PLAYERS;
  players.n_id = 1;
  players.n_players = {{1, u"host", 0, 0}, {2, u"guest", 0x0100007f, 4000}};
  RNetPacket send;
  send.n_kind = NET_SEND;
  send.n_id = 2;
  send.n_item = Make(true, 3, RValue(std::u16string(u"abc")));
  RNetPacket join;
  join.n_kind = NET_JOIN;
  join.n_name = u"me";
  for (const RNetPacket& p : {players, send, join}) {
    std::vector<uint8_t> bytes = NetEncodePacket(p);
    RNetPacket back;
    ASSERT_TRUE(NetDecodePacket(bytes.data(), bytes.size(), back));
    // Re-encoding what was decoded gives the same bytes, so no field is lost or changed.
    EXPECT_EQ(NetEncodePacket(back), bytes);
    // Every proper prefix, the empty one included, is refused.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(NetDecodePacket(bytes.data(), n, back)) << n;
    // A single extra zero byte after the packet is refused as well.
    bytes.push_back(0);
    EXPECT_FALSE(NetDecodePacket(bytes.data(), bytes.size(), back));
  }
}

TEST(NetWire, OutOfRangeFieldsAreRefused) {
  RNetPacket send;
  send.n_kind = NET_SEND;
  send.n_item = Make(true, 3, RValue(std::u16string(u"ab")));
  const std::vector<uint8_t> good = NetEncodePacket(send);
  // Offsets: 0 version, 1 kind, 2..5 addressee, 6 item kind, 7..10 id, 11 value kind, 12..15 count.
  struct RCase {
    const char* what;
    size_t offset;
    uint8_t value;
  } cases[] = {
      {"version", 0, 2}, {"kind zero", 1, 0}, {"kind unknown", 1, 9}, {"item kind", 6, 2},
      {"value kind", 11, 7}, {"count beyond the packet", 12, 3}, {"count beyond the limit", 14, 0x10},
  };
  for (const RCase& c : cases) {
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    RNetPacket back;
    EXPECT_FALSE(NetDecodePacket(bad.data(), bad.size(), back)) << c.what;
  }
  // A player list that claims more entries than its bytes can hold.
  std::vector<uint8_t> players = {NET_WIRE_VERSION, NET_PLAYERS, 1, 0, 0, 0, 0xff, 0xff, 0, 0};
  RNetPacket back;
  EXPECT_FALSE(NetDecodePacket(players.data(), players.size(), back));
}

TEST(NetWire, FindingDatagrams) {
  RNetQuery q;
  q.q_game[0] = 9;
  std::vector<uint8_t> qb = NetEncodeQuery(q);
  RNetQuery qback;
  ASSERT_TRUE(NetDecodeQuery(qb.data(), qb.size(), qback));
  EXPECT_EQ(qback.q_game, q.q_game);
  RNetAnswer ans;
  // A query's bytes are not accepted as an answer.
  EXPECT_FALSE(NetDecodeAnswer(qb.data(), qb.size(), ans)) << "a query is no answer";
  RNetAnswer a;
  a.a_name = u"room";
  a.a_players = 3;
  std::vector<uint8_t> ab = NetEncodeAnswer(a);
  ASSERT_TRUE(NetDecodeAnswer(ab.data(), ab.size(), ans));
  EXPECT_EQ(ans.a_name, u"room");
  EXPECT_EQ(ans.a_players, 3u);
  // Changing the first byte alone makes the answer be refused.
  ab[0] = 'X';
  EXPECT_FALSE(NetDecodeAnswer(ab.data(), ab.size(), ans));
  // No answer is larger than the query that asked for it.
  a.a_name = std::u16string(NET_NAME_MAX, u'n');
  EXPECT_LE(NetEncodeAnswer(a).size(), qb.size());
  // The last byte of a query is padding that must be zero, and a query one byte short is refused.
  qb.back() = 1;
  EXPECT_FALSE(NetDecodeQuery(qb.data(), qb.size(), qback)) << "padding is zeros";
  qb.pop_back();
  EXPECT_FALSE(NetDecodeQuery(qb.data(), qb.size(), qback)) << "and the full size";
}

}  // namespace
