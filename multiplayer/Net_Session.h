#pragma once
// One side of a multiplayer session over ENet (UDP).
//
// The side that creates a session hosts it: every other player connects to
// the host, which gives out the player ids, keeps the player list, and relays
// items between players, stamping each with the sender it received it from.
// A joiner talks to the host alone and believes only it. A host answers the
// datagrams that look for sessions of its game on its own port.
//
// Each session runs a network thread of its own, so that joins, relays and
// the player list go on while the game is busy; what arrives for the local
// player waits in an inbox (bounded) until the game takes it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Net_Wire.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

constexpr uint16_t NET_DEFAULT_PORT = 6510;

// Waits, in milliseconds; tests shorten them. Every wait of this layer has one.
struct RNetTimeouts {
  int t_connect = 3000;   // joining: connection and the host's welcome
  int t_find = 300;       // collecting answers to a session query
  int t_leave = 300;      // letting a goodbye reach the others
  int t_rejoin = 3000;    // after the host left: players that do not come back are gone
};
RNetTimeouts& NetTimeouts();

// A session found on the network.
struct RNetFound {
  TGuid f_instance{};
  std::u16string f_name;
  uint32_t f_host = 0;  // IPv4, network order
  uint16_t f_port = 0;
  uint32_t f_players = 0;
};

// Asks for sessions of `game` at host:port; an empty host asks the local
// network by broadcast. Answers are collected for NetTimeouts().t_find.
std::vector<RNetFound> NetFindSessions(const TGuid& game, const std::string& host, uint16_t port);

// Resolves a host name or dotted address; false when it cannot be.
bool NetResolve(const std::string& host, uint32_t& address);

class CNetSession {
 public:
  CNetSession();
  ~CNetSession();
  CNetSession(const CNetSession&) = delete;
  CNetSession& operator=(const CNetSession&) = delete;

  // Hosts a new session on `port` (every local address). maxplayers <= 0:
  // no limit. False when the port cannot be had.
  bool Create(const TGuid& game, uint16_t port, const std::u16string& sesname, int maxplayers, bool migrate,
              const std::u16string& playername);
  // Joins a found session; waits for the host's welcome (t_connect).
  bool Join(const TGuid& game, const RNetFound& session, const std::u16string& playername);
  // Leaves; a host without migration closes the session for everyone.
  void End();

  bool Active() const { return s_active; }
  bool IsHost();
  // False while coming back to a new host, and once the host is gone and no
  // other player took over.
  bool Connected();
  uint32_t LocalId();
  std::u16string LocalName();
  // The other players, in the order they joined.
  std::vector<RNetPlayer> RemotePlayers();
  // To one player, or to all others with 0. False when the addressee is not
  // a player or the session is gone.
  bool Send(uint32_t to, const TMess& item, bool guaranteed);
  // Everything that arrived for the local player since the last call.
  std::vector<TMess> TakeIncoming();
  // Packets refused: malformed, from strangers, for strangers, or past the inbox.
  uint64_t Dropped() const { return s_dropped; }
  uint16_t Port();

 private:
  enum ERole { ROLE_NONE, ROLE_HOST, ROLE_JOINING, ROLE_JOINED, ROLE_LOST };

  bool Open(uint16_t port, bool bind_port, size_t peers);
  void StartThread();
  void StopThread();
  void Close();
  void Run();
  void ServiceLocked();
  void Handle(ENetEvent& event);
  void HandleAsHost(ENetPeer* peer, RNetPacket& packet, bool reliable);
  void HandleAsJoiner(ENetPeer* peer, RNetPacket& packet);
  void PeerGoneLocked(ENetPeer* peer);
  void HostLostLocked();
  void ConnectSuccessorLocked();
  void CheckTimersLocked();
  void SendPacketLocked(ENetPeer* peer, const RNetPacket& packet, bool reliable);
  void BroadcastPlayersLocked();
  void DeliverLocked(TMess item);
  void DeliverToPeersLocked(uint32_t from, uint32_t to, const TMess& item, bool reliable, ENetPeer* except);
  ENetPeer* PeerOfLocked(uint32_t id);
  bool IsPlayerLocked(uint32_t id) const;
  static int Intercept(ENetHost* host, ENetEvent* event);

  std::mutex s_lock;
  std::condition_variable s_changed;
  std::thread s_thread;
  std::atomic<bool> s_stop{false};
  std::atomic<bool> s_active{false};
  std::atomic<uint64_t> s_dropped{0};

  ENetHost* s_host = nullptr;
  ERole s_role = ROLE_NONE;
  TGuid s_game{};
  TGuid s_instance{};
  std::u16string s_sesname;
  int s_maxplayers = 0;
  bool s_migrate = false;
  uint32_t s_localid = 0;
  std::u16string s_localname;
  uint32_t s_nextid = 1;
  uint32_t s_hostid = 0;          // joiner: the player who hosts
  ENetPeer* s_hostpeer = nullptr; // joiner: the connection to the host
  uint16_t s_listenport = 0;      // joiner: where it would host after a migration
  std::vector<RNetPlayer> s_players;           // everyone, local player included, join order
  std::map<ENetPeer*, uint32_t> s_peerids;     // host: joined peers
  std::map<ENetPeer*, int64_t> s_unjoined;     // host: connected, not yet a player; deadline
  std::map<uint32_t, int64_t> s_awaiting;      // new host: id -> deadline (ms) for a rejoin
  int64_t s_rejoinuntil = 0;                   // player: when to give up on the chosen successor
  int64_t s_retryat = 0;                       // player: when to call the successor again
  uint8_t s_refusal = 0;
  std::vector<TMess> s_inbox;
  size_t s_inboxbytes = 0;
};
