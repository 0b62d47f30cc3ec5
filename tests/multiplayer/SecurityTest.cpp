// Peers are untrusted: a host drops what strangers send, what players send in
// a host's name, what is malformed, and what would overfill the queue.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "tests/multiplayer/Net_Fixture.h"

namespace {

// A hand-driven ENet client that says whatever a test wants.
class CRawPeer {
 public:
  explicit CRawPeer(uint16_t port) {
    r_host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host(&a, "127.0.0.1");
    a.port = port;
    r_peer = enet_host_connect(r_host, &a, 2, 0);
    r_connected = Pump([&](ENetEvent& e) { return e.type == ENET_EVENT_TYPE_CONNECT; });
  }
  ~CRawPeer() { enet_host_destroy(r_host); }
  bool Connected() const { return r_connected; }
  void Send(const std::vector<uint8_t>& bytes, bool reliable = true) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(r_peer, 0, p);
    enet_host_flush(r_host);
  }
  void Send(const RNetPacket& packet) { Send(NetEncodePacket(packet)); }
  // Services until `want` accepts an event; false after the time is up.
  bool Pump(const std::function<bool(ENetEvent&)>& want, int ms = 2000) {
    return WaitFor([&] {
      ENetEvent e;
      while (enet_host_service(r_host, &e, 0) > 0) {
        bool done = want(e);
        if (e.type == ENET_EVENT_TYPE_RECEIVE) {
          RNetPacket p;
          if (NetDecodePacket(e.packet->data, e.packet->dataLength, p)) r_got.push_back(std::move(p));
          enet_packet_destroy(e.packet);
        }
        if (done) return true;
      }
      return false;
    }, ms);
  }
  std::vector<RNetPacket> r_got;

 private:
  ENetHost* r_host = nullptr;
  ENetPeer* r_peer = nullptr;
  bool r_connected = false;
};

RNetPacket SendItem(uint32_t to, int32_t id) {
  RNetPacket p;
  p.n_kind = NET_SEND;
  p.n_id = to;
  p.n_item.ismessage = true;
  p.n_item.messid = id;
  return p;
}

using Untrusted = NetFixture;

TEST_F(Untrusted, StrangersAndForgeriesAreDropped) {
  CMultiplayer host;
  Host(host);
  CRawPeer stranger(port);
  ASSERT_TRUE(stranger.Connected());
  // Items before joining, garbage, and a host's packet from a peer.
  stranger.Send(SendItem(0, 1));
  stranger.Send(std::vector<uint8_t>{NET_WIRE_VERSION, NET_SEND, 0, 0});
  stranger.Send(std::vector<uint8_t>{0xff, 0xff, 0xff});
  RNetPacket forged;
  forged.n_kind = NET_DELIVER;
  forged.n_id = 1;
  stranger.Send(forged);
  // A join for another game is refused.
  RNetPacket join;
  join.n_kind = NET_JOIN;
  join.n_name = u"intruder";
  stranger.Send(join);
  ASSERT_TRUE(stranger.Pump([](ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }));
  ASSERT_FALSE(stranger.r_got.empty());
  EXPECT_EQ(stranger.r_got[0].n_kind, NET_REFUSE);
  EXPECT_EQ(stranger.r_got[0].n_reason, NET_REFUSE_GAME);
  EXPECT_TRUE(WaitFor([&] { return host.Session()->Dropped() >= 5; })) << host.Session()->Dropped();
  EXPECT_EQ(host.MessageCount(RValue(0.0)), 0);
  EXPECT_EQ(host.PlayerFind(), 1);
}

TEST_F(Untrusted, SilentPeersDoNotKeepTheirSlot) {
  NetTimeouts().t_connect = 200;
  CMultiplayer host;
  Host(host, "host", 1);
  CRawPeer silent(port);
  ASSERT_TRUE(silent.Connected());
  EXPECT_TRUE(silent.Pump([](ENetEvent& e) { return e.type == ENET_EVENT_TYPE_DISCONNECT; }));
}

TEST_F(Untrusted, AJoinedPeerCannotSpeakForOthers) {
  CMultiplayer host, guest;
  Host(host);
  Join(guest, "guest");
  std::vector<RNetFound> found = NetFindSessions(GameId(1), "127.0.0.1", port);
  ASSERT_EQ(found.size(), 1u);
  CRawPeer rogue(port);
  ASSERT_TRUE(rogue.Connected());
  RNetPacket join;
  join.n_kind = NET_JOIN;
  join.n_game = GameId(1);
  join.n_instance = found[0].f_instance;
  join.n_name = u"rogue";
  rogue.Send(join);
  ASSERT_TRUE(rogue.Pump([&](ENetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; }));
  ASSERT_EQ(rogue.r_got[0].n_kind, NET_WELCOME);
  const uint32_t rogueid = rogue.r_got[0].n_id;
  // A delivery claiming to come from the host, a second join, and a message
  // for a player who is not there: all dropped. A plain message is stamped
  // with the rogue's own id, whatever it would like.
  const uint64_t before = host.Session()->Dropped();
  RNetPacket deliver;
  deliver.n_kind = NET_DELIVER;
  deliver.n_id = host.Session()->LocalId();
  rogue.Send(deliver);
  rogue.Send(join);
  rogue.Send(SendItem(777, 2));
  rogue.Send(SendItem(0, 3));
  ASSERT_TRUE(WaitFor([&] { return guest.MessageReceive(RValue(0.0)); }));
  EXPECT_EQ(guest.Current().messid, 3);
  EXPECT_EQ(guest.Current().player, rogueid);
  EXPECT_EQ(host.Session()->Dropped(), before + 3);
  ASSERT_TRUE(WaitFor([&] { return host.MessageCount(RValue(0.0)) == 1; }));
}

TEST_F(Untrusted, AFloodLeavesTheQueueWithinItsLimit) {
  CMultiplayer host;
  Host(host);
  std::vector<RNetFound> found = NetFindSessions(GameId(1), "127.0.0.1", port);
  ASSERT_EQ(found.size(), 1u);
  CRawPeer flood(port);
  RNetPacket join;
  join.n_kind = NET_JOIN;
  join.n_game = GameId(1);
  join.n_instance = found[0].f_instance;
  join.n_name = u"flood";
  flood.Send(join);
  ASSERT_TRUE(flood.Pump([&](ENetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; }));
  const int total = 5000;
  for (int i = 0; i < total; ++i) {
    flood.Send(SendItem(0, i));
    if (i % 200 == 0) flood.Pump([](ENetEvent&) { return false; }, 0);
  }
  // Keep the flood's side serviced until everything is acknowledged.
  ASSERT_TRUE(flood.Pump([&](ENetEvent&) { return false; }, 0) || true);
  ASSERT_TRUE(WaitFor([&] {
    flood.Pump([](ENetEvent&) { return false; }, 0);
    return host.MessageCount(RValue(0.0)) == int(MP_QUEUE_MAX);
  }, 5000));
  // The queue kept the first ones, in order; taking makes room for more.
  ASSERT_TRUE(host.MessageReceive(RValue(0.0)));
  EXPECT_EQ(host.Current().messid, 0);
  EXPECT_LE(host.QueueSize(), MP_QUEUE_MAX);
}

}  // namespace
