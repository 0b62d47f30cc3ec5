// Multiplayer on loopback, between processes: the round trip of a small
// guaranteed message between a host and one player, and the messages per
// second one host sends to all of 7 players. The peer is bare ENet doing the
// same exchanges in the same run (no sessions, no relaying, no checks), so
// the ratios show what the session layer costs on top of the library.
//
// The program starts copies of itself for the far side: `echo PORT` and
// `sink PORT COUNT` (our sessions), `rawecho PORT` and `rawsink PORT COUNT`
// (bare ENet). Every wait gives up after a while.
#include <enet/enet.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/Data_Text.h"
#include "multiplayer/Multiplayer_Main.h"

// Handed to posix_spawn so each child process inherits this process's environment.
extern char** environ;

namespace {

constexpr int kRoundTrips = 2000;
constexpr int kBroadcast = 2000;
constexpr int kPlayers = 7;
constexpr double kGiveUpSeconds = 60;

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

uint16_t FreePort() {
  // Port 0 asks the system for any free port; reading the bound address back gives that port, and
  // the socket is closed so the benchmark can bind it.
  ENetAddress a{};
  a.host = ENET_HOST_ANY;
  ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  enet_socket_bind(s, &a);
  enet_socket_get_address(s, &a);
  enet_socket_destroy(s);
  return a.port;
}

pid_t Spawn(const char* self, std::vector<std::string> args) {
  // The args vector is held by value, so the pointers from a.data() stay valid until posix_spawn
  // has copied them.
  std::vector<char*> argv{const_cast<char*>(self)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Returns -1 when the child could not be started.
  if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

void Reap(pid_t pid) {
  // Polls without blocking, 500 times 10 ms, about 5 s, then kills the child and waits for it so
  // no zombie is left.
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

RValue Number(double v) { return RValue(v); }

// ---- our sessions ----

bool JoinAt(CMultiplayer& mp, uint16_t port, const std::string& name) {
  // Every side, host or player, connects through the loopback address and the given port.
  if (!mp.InitTcpip(U16("127.0.0.1:" + std::to_string(port)))) return false;
  // Polls SessionFind for up to 10 s and joins the first session found.
  for (auto start = Clock::now(); Since(start) < 10;)
    if (mp.SessionFind() > 0) return mp.SessionJoin(0, U16(name));
  return false;
}

int Echo(uint16_t port) {
  CMultiplayer mp;
  if (!JoinAt(mp, port, "echo")) return 1;
  for (auto start = Clock::now(); Since(start) < kGiveUpSeconds;) {
    if (!mp.MessageReceive(Number(0))) {
      std::this_thread::yield();
      continue;
    }
    // A negative id is the host's end signal (-1); returning 0 tells the parent the echo ended
    // normally.
    if (mp.Current().messid < 0) return 0;
    // Sends the message back to its sender with the same id and value, so the host can wait for it
    // as the reply.
    mp.MessageSend(Number(mp.Current().player), mp.Current().messid, mp.Current().val, true);
  }
  return 1;
}

int Sink(uint16_t port, int count) {
  std::vector<std::unique_ptr<CMultiplayer>> players;
  // All seven players live in this one process, each with its own CMultiplayer, and join one after
  // another.
  for (int i = 0; i < kPlayers; ++i) {
    players.push_back(std::make_unique<CMultiplayer>());
    if (!JoinAt(*players.back(), port, "sink" + std::to_string(i))) return 1;
  }
  std::vector<int> got(kPlayers, 0);
  int done = 0;
  for (auto start = Clock::now(); done < kPlayers && Since(start) < kGiveUpSeconds;) {
    for (int i = 0; i < kPlayers; ++i) {
      if (got[i] >= count) continue;
      // Taken one by one: a count and a clear could each pick up newcomers.
      while (got[i] < count && players[i]->MessageReceive(Number(0))) ++got[i];
      if (got[i] >= count) {
        // On reaching its count a player reports once with id -2 and its tally; OurBroadcast
        // counts these reports to know all players are done.
        players[i]->MessageSend(Number(1), -2, Number(got[i]), true);
        ++done;
      }
    }
    std::this_thread::yield();
  }
  // Gives the last reports 200 ms to leave before the players are destroyed.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (done != kPlayers) {
    // On failure it prints for each player its tally, whether it is still connected, how many
    // players it sees and how many messages it dropped.
    std::fprintf(stderr, "bench_multiplayer: the players got");
    for (int i = 0; i < kPlayers; ++i)
      std::fprintf(stderr, " %d (%s, %d players, dropped %llu)", got[i], players[i]->Session()->Connected() ? "in" : "out",
                   players[i]->PlayerFind(), (unsigned long long)players[i]->Session()->Dropped());
    std::fprintf(stderr, " of %d\n", count);
  }
  return done == kPlayers ? 0 : 1;
}

// The count includes the host itself: 2 for host plus echo, kPlayers + 1 = 8 for the broadcast.
bool WaitPlayers(CMultiplayer& host, int count) {
  for (auto start = Clock::now(); Since(start) < 15;) {
    if (host.PlayerFind() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

double OurRoundTrip(const char* self) {
  const uint16_t port = FreePort();
  CMultiplayer host;
  host.InitTcpip(U16("127.0.0.1:" + std::to_string(port)));
  if (!host.SessionCreate(u"bench", 0, u"host")) return -1;
  pid_t child = Spawn(self, {"echo", std::to_string(port)});
  double result = -1;
  if (WaitPlayers(host, 2)) {
    // The player at index 1 is the target of every send and the only sender whose messages count
    // here.
    const double other = host.PlayerId(1);
    auto start = Clock::now();
    int i = 0;
    for (; i < kRoundTrips && Since(start) < kGiveUpSeconds; ++i) {
      host.MessageSend(Number(other), i, Number(i), true);
      while (!host.MessageReceive(Number(other)) && Since(start) < kGiveUpSeconds) std::this_thread::yield();
    }
    // Set only when all 2000 finished; e.g. 0.5 s in all gives 0.5 / 2000 * 1e6 = 250 microseconds
    // per round trip.
    if (i == kRoundTrips) result = Since(start) / kRoundTrips * 1e6;
    // Id -1 makes Echo return.
    host.MessageSend(Number(other), -1, Number(0), true);
  }
  Reap(child);
  return result;
}

double OurBroadcast(const char* self) {
  const uint16_t port = FreePort();
  CMultiplayer host;
  host.InitTcpip(U16("127.0.0.1:" + std::to_string(port)));
  if (!host.SessionCreate(u"bench", 0, u"host")) return -1;
  pid_t child = Spawn(self, {"sink", std::to_string(port), std::to_string(kBroadcast)});
  double result = -1;
  if (WaitPlayers(host, kPlayers + 1)) {
    auto start = Clock::now();
    // All 2000 messages go out before any report is read, so the rate covers sending, delivery to
    // seven players and their reports.
    for (int i = 0; i < kBroadcast; ++i) host.MessageSend(Number(0), i, Number(i), true);
    int done = 0;
    while (done < kPlayers && Since(start) < kGiveUpSeconds) {
      if (host.MessageReceive(Number(0))) ++done;
      else std::this_thread::yield();
    }
    // E.g. all seven reports 0.25 s after the start give 2000 / 0.25 = 8000 messages per second.
    if (done == kPlayers) result = kBroadcast / Since(start);
  }
  Reap(child);
  return result;
}

// ---- bare ENet ----

ENetHost* RawClient(uint16_t port, ENetPeer*& peer) {
  // One peer and two channels with no bandwidth limits; enet_host_connect returns at once, and the
  // connection completes during later enet_host_service calls.
  ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetAddress a{};
  enet_address_set_host(&a, "127.0.0.1");
  a.port = port;
  peer = enet_host_connect(host, &a, 2, 0);
  return host;
}

void RawSend(ENetHost* host, ENetPeer* peer, int32_t id) {
  // The packet holds just the 4-byte id; a null peer broadcasts to every connected peer, and the
  // flush sends now instead of at the next service call.
  ENetPacket* p = enet_packet_create(&id, sizeof id, ENET_PACKET_FLAG_RELIABLE);
  if (peer) enet_peer_send(peer, 0, p);
  else enet_host_broadcast(host, 0, p);
  enet_host_flush(host);
}

int RawEcho(uint16_t port) {
  ENetPeer* peer = nullptr;
  ENetHost* host = RawClient(port, peer);
  ENetEvent e;
  for (auto start = Clock::now(); Since(start) < kGiveUpSeconds;) {
    // Services with a 100 ms wait; a disconnect or a negative id ends the echo.
    if (enet_host_service(host, &e, 100) <= 0) continue;
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) break;
    if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
    int32_t id = 0;
    // memcpy reads the id without assuming the packet data is aligned for int32_t.
    std::memcpy(&id, e.packet->data, sizeof id);
    enet_packet_destroy(e.packet);
    if (id < 0) break;
    RawSend(host, peer, id);
  }
  // Flushes once more so anything still queued goes out before the host is destroyed.
  enet_host_flush(host);
  enet_host_destroy(host);
  return 0;
}

int RawSink(uint16_t port, int count) {
  std::vector<ENetHost*> hosts(kPlayers);
  std::vector<ENetPeer*> peers(kPlayers);
  for (int i = 0; i < kPlayers; ++i) hosts[i] = RawClient(port, peers[i]);
  std::vector<int> got(kPlayers, 0);
  int done = 0;
  ENetEvent e;
  for (auto start = Clock::now(); done < kPlayers && Since(start) < kGiveUpSeconds;) {
    for (int i = 0; i < kPlayers; ++i) {
      // A zero timeout drains each client's pending events without blocking; connect events are
      // skipped and only received packets count.
      while (enet_host_service(hosts[i], &e, 0) > 0) {
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        enet_packet_destroy(e.packet);
        // Comparing with == sends the -2 report exactly once per client.
        if (++got[i] == count) {
          RawSend(hosts[i], peers[i], -2);
          ++done;
        }
      }
    }
    std::this_thread::yield();
  }
  // Keeps all clients serviced for 0.2 s so the reports are sent before the hosts are destroyed.
  for (auto start = Clock::now(); Since(start) < 0.2;)
    for (ENetHost* h : hosts) enet_host_service(h, &e, 1);
  for (ENetHost* h : hosts) enet_host_destroy(h);
  return done == kPlayers ? 0 : 1;
}

ENetHost* RawServer(uint16_t port) {
  ENetAddress a{};
  a.host = ENET_HOST_ANY;
  a.port = port;
  // Room for up to 16 peers on two channels, enough for the seven raw players.
  return enet_host_create(&a, 16, 2, 0, 0);
}

// Services until `count` peers are connected.
bool RawWaitPeers(ENetHost* server, int count, std::vector<ENetPeer*>& peers) {
  ENetEvent e;
  for (auto start = Clock::now(); Since(start) < 15 && static_cast<int>(peers.size()) < count;)
    if (enet_host_service(server, &e, 10) > 0 && e.type == ENET_EVENT_TYPE_CONNECT) peers.push_back(e.peer);
  return static_cast<int>(peers.size()) == count;
}

double RawRoundTrip(const char* self) {
  const uint16_t port = FreePort();
  ENetHost* server = RawServer(port);
  pid_t child = Spawn(self, {"rawecho", std::to_string(port)});
  std::vector<ENetPeer*> peers;
  double result = -1;
  if (RawWaitPeers(server, 1, peers)) {
    ENetEvent e;
    auto start = Clock::now();
    int i = 0;
    for (; i < kRoundTrips && Since(start) < kGiveUpSeconds; ++i) {
      RawSend(server, peers[0], i);
      while (Since(start) < kGiveUpSeconds) {
        // Services in 1 ms slices until any packet arrives; other event types are ignored.
        if (enet_host_service(server, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(e.packet);
          break;
        }
      }
    }
    if (i == kRoundTrips) result = Since(start) / kRoundTrips * 1e6;
    // Id -1 makes RawEcho stop and exit.
    RawSend(server, peers[0], -1);
  }
  Reap(child);
  enet_host_destroy(server);
  return result;
}

double RawBroadcast(const char* self) {
  const uint16_t port = FreePort();
  ENetHost* server = RawServer(port);
  pid_t child = Spawn(self, {"rawsink", std::to_string(port), std::to_string(kBroadcast)});
  std::vector<ENetPeer*> peers;
  double result = -1;
  if (RawWaitPeers(server, kPlayers, peers)) {
    ENetEvent e;
    auto start = Clock::now();
    for (int i = 0; i < kBroadcast; ++i) RawSend(server, nullptr, i);
    int done = 0;
    while (done < kPlayers && Since(start) < kGiveUpSeconds)
      if (enet_host_service(server, &e, 1) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
        enet_packet_destroy(e.packet);
        ++done;
      }
    // Same rate formula as OurBroadcast, from the first send to the last report.
    if (done == kPlayers) result = kBroadcast / Since(start);
  }
  Reap(child);
  enet_host_destroy(server);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  enet_initialize();
  // Children get the mode first, then port and count; a run with no mode measures both stacks.
  const std::string mode = argc > 1 ? argv[1] : "";
  const uint16_t port = argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : 0;
  const int count = argc > 3 ? std::atoi(argv[3]) : 0;
  if (mode == "echo") return Echo(port);
  if (mode == "sink") return Sink(port, count);
  if (mode == "rawecho") return RawEcho(port);
  if (mode == "rawsink") return RawSink(port, count);

  // On Linux this path names the running binary, so each child runs this same program in one of
  // the four child modes.
  const char* self = "/proc/self/exe";
  // The four measurements run one after another, each on its own free port with its own child.
  const double ours_rt = OurRoundTrip(self), peer_rt = RawRoundTrip(self);
  const double ours_bc = OurBroadcast(self), peer_bc = RawBroadcast(self);
  // name ours peer ratio (ours / peer: above 1 is slower for a time, faster for a rate)
  std::printf("mplay_round_trip_us %.1f %.1f %.2f\n", ours_rt, peer_rt, ours_rt / peer_rt);
  std::printf("mplay_to_7_players_msgs_per_s %.0f %.0f %.2f\n", ours_bc, peer_bc, ours_bc / peer_bc);
  // Exits 0 only when all four figures are positive, since every failure path returns -1.
  return ours_rt > 0 && peer_rt > 0 && ours_bc > 0 && peer_bc > 0 ? 0 : 1;
}
