/*
 * Runs a game session over ENet in which one player hosts and relays every message between the
 * others. A background thread, Run, services the ENet host under s_lock, and the game's calls take
 * the same lock, so each method named Locked expects its caller to hold it. Sessions are found by
 * a raw UDP query that the host's intercept callback answers outside ENet's protocol. Joining is a
 * JOIN answered by WELCOME or REFUSE, after which the host keeps everyone's player list current
 * with PLAYERS packets. When the host of a migrating session leaves, every player picks the lowest
 * remaining id as the new host and reconnects to it with REJOIN, and received items wait in a
 * bounded inbox until TakeIncoming hands them over.
 */
#include "multiplayer/Net_Session.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

namespace {

// What waits for the game: enough for a long pause of a busy session, little
// enough that a flood cannot take the machine's memory.
constexpr size_t kInboxMax = 16384;
// 16 MiB; together with kInboxMax, whichever limit is reached first makes DeliverLocked drop an
// item.
constexpr size_t kInboxBytes = 16u << 20;
// Events handled per round of the network thread before the game gets the lock back.
constexpr int kEventsPerRound = 4096;
// Peer slots for a session without a player limit, and the cap on any session's slots.
constexpr size_t kPeersUnlimited = NET_PLAYERS_MAX;

void EnetStart() {
  static std::once_flag once;
  // ENet is initialised once per process, by whichever session or lookup comes first.
  std::call_once(once, [] { enet_initialize(); });
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The host's instance id: it tells two sessions of the same game apart and lets a search list each
// answering host only once.
TGuid RandomGuid() {
  std::random_device rd;
  TGuid g;
  for (auto& b : g) b = static_cast<uint8_t>(rd());
  return g;
}

// The sessions whose ENet hosts may see a query, for the intercept callback.
std::mutex g_hostslock;
// Never destroyed: a session that a static owner ends at exit still needs it.
std::map<ENetHost*, CNetSession*>& Hosts() {
  // A heap object that is never freed, so it outlives every static session, as the comment above
  // says.
  static auto* hosts = new std::map<ENetHost*, CNetSession*>;
  return *hosts;
}

// An estimate of an item's weight in the inbox: its own size plus two bytes for each UTF-16 unit
// of its text.
size_t ItemBytes(const TMess& item) { return sizeof(TMess) + item.val.Text().size() * 2; }

// Dead peers are noticed within seconds, not ENet's half a minute.
void QuickTimeouts(ENetPeer* peer) { enet_peer_timeout(peer, 0, 5000, 10000); }

}  // namespace

RNetTimeouts& NetTimeouts() {
  static RNetTimeouts timeouts;
  return timeouts;
}

bool NetResolve(const std::string& host, uint32_t& address) {
  EnetStart();
  ENetAddress a{};
  if (enet_address_set_host(&a, host.c_str()) != 0) return false;
  address = a.host;
  return true;
}

std::vector<RNetFound> NetFindSessions(const TGuid& game, const std::string& host, uint16_t port) {
  EnetStart();
  std::vector<RNetFound> found;
  ENetAddress target{};
  target.port = port;
  // An empty host broadcasts the query on the port; otherwise it goes to the one resolved address,
  // and an unresolvable name finds nothing.
  if (host.empty()) target.host = ENET_HOST_BROADCAST;
  else if (!NetResolve(host, target.host)) return found;
  ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (sock == ENET_SOCKET_NULL) return found;
  // Non-blocking, so the inner receive loop ends as soon as no more datagrams are waiting.
  enet_socket_set_option(sock, ENET_SOCKOPT_NONBLOCK, 1);
  if (host.empty()) enet_socket_set_option(sock, ENET_SOCKOPT_BROADCAST, 1);
  std::vector<uint8_t> query = NetEncodeQuery(RNetQuery{game});
  ENetBuffer out{query.data(), query.size()};
  if (enet_socket_send(sock, &target, &out, 1) > 0) {
    std::set<TGuid> seen;
    // Answers are collected for t_find milliseconds in all, however many of them arrive.
    const int64_t deadline = NowMs() + NetTimeouts().t_find;
    for (int64_t now = NowMs(); now < deadline; now = NowMs()) {
      enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
      // Each wait lasts at most the time left, and a wait error ends the search with whatever was
      // found by then.
      if (enet_socket_wait(sock, &wait, static_cast<enet_uint32>(deadline - now)) != 0) break;
      if (!(wait & ENET_SOCKET_WAIT_RECEIVE)) continue;
      for (;;) {
        uint8_t data[4096];
        ENetBuffer in{data, sizeof data};
        ENetAddress from{};
        const int n = enet_socket_receive(sock, &from, &in, 1);
        // 0 means nothing more is waiting, so the loop goes back to waiting until the deadline.
        if (n == 0) break;
        if (n < 0) continue;  // cut or failed: not an answer of ours
        RNetAnswer answer;
        if (!NetDecodeAnswer(data, static_cast<size_t>(n), answer) || answer.a_game != game) continue;
        // Each host is listed once, keyed by its instance id, even if its answer arrives more than
        // once.
        if (!seen.insert(answer.a_instance).second) continue;
        // The address and port the answer came from are kept as the place to connect to.
        found.push_back(RNetFound{answer.a_instance, answer.a_name, from.host, from.port, answer.a_players});
      }
    }
  }
  enet_socket_destroy(sock);
  return found;
}

CNetSession::CNetSession() { EnetStart(); }

CNetSession::~CNetSession() { End(); }

bool CNetSession::Open(uint16_t port, bool bind_port, size_t peers) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = bind_port ? port : 0;
  // Two channels: every send in this file uses channel 0 for reliable packets and channel 1 for
  // unreliable ones.
  s_host = enet_host_create(&address, peers, 2, 0, 0);
  if (!s_host) return false;
  // Incoming packets are limited to a little above NET_PACKET_MAX, and waiting data to 4 MiB.
  s_host->maximumPacketSize = NET_PACKET_MAX + 64;
  s_host->maximumWaitingData = 4u << 20;
  // Every received datagram passes through Intercept first, which is how search queries arriving
  // on the session port get answered.
  s_host->intercept = &CNetSession::Intercept;
  std::lock_guard<std::mutex> hold(g_hostslock);
  // Registered so that Intercept, which gets only the ENetHost, can find its session.
  Hosts()[s_host] = this;
  return true;
}

void CNetSession::Close() {
  if (s_host) {
    {
      std::lock_guard<std::mutex> hold(g_hostslock);
      // The host is unregistered before it is destroyed, so Intercept can never look up a freed
      // host.
      Hosts().erase(s_host);
    }
    enet_host_destroy(s_host);
  }
  s_host = nullptr;
  s_hostpeer = nullptr;
  s_role = ROLE_NONE;
  // All role state is reset so the object can Create or Join again; s_active is left to End.
  s_peerids.clear();
  s_awaiting.clear();
  s_unjoined.clear();
  s_rejoinuntil = 0;
  s_retryat = 0;
  s_players.clear();
  s_localid = 0;
  s_hostid = 0;
}

uint16_t CNetSession::Port() {
  std::lock_guard<std::mutex> hold(s_lock);
  if (!s_host) return 0;
  ENetAddress a{};
  enet_socket_get_address(s_host->socket, &a);
  return a.port;
}

void CNetSession::StartThread() {
  s_stop = false;
  s_thread = std::thread([this] { Run(); });
}

void CNetSession::StopThread() {
  // The thread checks s_stop once per round, so join waits at most about one round.
  s_stop = true;
  if (s_thread.joinable()) s_thread.join();
}

void CNetSession::Run() {
  while (!s_stop) {
    ENetSocket sock;
    {
      std::lock_guard<std::mutex> hold(s_lock);
      ServiceLocked();
      CheckTimersLocked();
      // The socket is taken under the lock, but the wait below runs without it, letting the game's
      // calls proceed for up to 5 ms.
      sock = s_host->socket;
    }
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(sock, &wait, 5);
  }
}

void CNetSession::ServiceLocked() {
  ENetEvent event;
  for (int i = 0; i < kEventsPerRound; ++i) {
    // A zero timeout handles only events already queued, at most kEventsPerRound of them, so the
    // lock is never held while blocked.
    if (enet_host_service(s_host, &event, 0) <= 0) break;
    Handle(event);
  }
}

int CNetSession::Intercept(ENetHost* host, ENetEvent*) {
  const uint8_t* data = host->receivedData;
  const size_t size = host->receivedDataLength;
  // Returning 0 lets ENet handle the datagram as normal. Anything starting with the four bytes Q,
  // L, M, P is consumed here by returning 1, whether it is answered or not.
  if (size < 4 || data[0] != 'Q' || data[1] != 'L' || data[2] != 'M' || data[3] != 'P') return 0;
  CNetSession* session = nullptr;
  {
    // This needs only the registry lock; the session's fields are read safely because s_lock is
    // already held around the service call.
    std::lock_guard<std::mutex> hold(g_hostslock);
    auto it = Hosts().find(host);
    if (it != Hosts().end()) session = it->second;
  }
  // Runs inside enet_host_service, which the session's own lock already covers.
  RNetQuery query;
  // Only a hosting session answers, and only queries that carry its own game id; everything else
  // is dropped without a reply.
  if (!session || session->s_role != ROLE_HOST || !NetDecodeQuery(data, size, query) ||
      query.q_game != session->s_game)
    return 1;
  RNetAnswer answer;
  answer.a_game = session->s_game;
  answer.a_instance = session->s_instance;
  answer.a_players = static_cast<uint32_t>(session->s_players.size());
  // A negative player limit is reported as 0.
  answer.a_maxplayers = static_cast<uint32_t>(std::max(session->s_maxplayers, 0));
  answer.a_name = session->s_sesname;
  std::vector<uint8_t> bytes = NetEncodeAnswer(answer);
  ENetBuffer out{bytes.data(), bytes.size()};
  // The answer is sent straight on the host's socket to the sender of the query, not through an
  // ENet peer.
  enet_socket_send(host->socket, &host->receivedAddress, &out, 1);
  return 1;
}

bool CNetSession::Create(const TGuid& game, uint16_t port, const std::u16string& sesname, int maxplayers,
                         bool migrate, const std::u16string& playername) {
  // Any earlier session is ended first, so Create works on an object that was already used.
  End();
  std::lock_guard<std::mutex> hold(s_lock);
  // A few slots beyond the limit, so that a player too many hears why.
  const size_t peers = maxplayers > 0 ? std::min(static_cast<size_t>(maxplayers) + 4, kPeersUnlimited) : kPeersUnlimited;
  // The host binds the session port so searches can reach it; a joiner takes any free port.
  if (!Open(port, true, peers)) return false;
  s_role = ROLE_HOST;
  s_game = game;
  s_instance = RandomGuid();
  s_sesname = sesname;
  s_maxplayers = maxplayers;
  s_migrate = migrate;
  // The host is always player 1, and joiners get 2, 3 and so on in the order they join.
  s_localid = 1;
  s_hostid = 1;
  s_nextid = 2;
  // Names are trimmed to NET_PLAYER_NAME_MAX UTF-16 units before anyone sees them.
  s_localname = playername.substr(0, NET_PLAYER_NAME_MAX);
  s_players = {RNetPlayer{1, s_localname, 0, 0}};
  s_active = true;
  StartThread();
  return true;
}

bool CNetSession::Join(const TGuid& game, const RNetFound& session, const std::u16string& playername) {
  End();
  std::unique_lock<std::mutex> hold(s_lock);
  if (!Open(0, false, kPeersUnlimited)) return false;
  ENetAddress local{};
  enet_socket_get_address(s_host->socket, &local);
  // The joiner's own port is sent in JOIN, so others can reach this player if it becomes host
  // after migration.
  s_listenport = local.port;
  ENetAddress address{};
  address.host = session.f_host;
  address.port = session.f_port;
  s_hostpeer = enet_host_connect(s_host, &address, 2, 0);
  if (!s_hostpeer) {
    Close();
    return false;
  }
  QuickTimeouts(s_hostpeer);
  s_role = ROLE_JOINING;
  s_game = game;
  s_instance = session.f_instance;
  s_localname = playername.substr(0, NET_PLAYER_NAME_MAX);
  // Id 0 makes the connect event send JOIN rather than REJOIN.
  s_localid = 0;
  s_refusal = 0;
  StartThread();
  // The network thread runs the handshake and notifies s_changed. wait_for releases the lock while
  // waiting and returns on WELCOME, REFUSE, a lost connection or after t_connect ms.
  s_changed.wait_for(hold, std::chrono::milliseconds(NetTimeouts().t_connect),
                     [this] { return s_role != ROLE_JOINING; });
  if (s_role == ROLE_JOINED) {
    s_active = true;
    return true;
  }
  // The thread must stop without s_lock held, because Run takes it every round; after that, the
  // pending connection is reset and everything is closed.
  hold.unlock();
  StopThread();
  hold.lock();
  if (s_hostpeer) enet_peer_reset(s_hostpeer);
  Close();
  return false;
}

void CNetSession::End() {
  // Does nothing unless Create or Join succeeded, since a failed attempt closes everything itself.
  if (!s_active) return;
  // With the thread stopped first, only this call uses the host during the goodbyes.
  StopThread();
  std::lock_guard<std::mutex> hold(s_lock);
  if (s_role == ROLE_HOST) {
    // Without migration the session ends with its host; with it, the others
    // see the host go and choose the next one.
    if (!s_migrate) {
      RNetPacket close;
      close.n_kind = NET_CLOSE;
      // Sent reliably to every joined player, so each marks the session lost instead of choosing a
      // new host.
      for (auto& [peer, id] : s_peerids) SendPacketLocked(peer, close, true);
    }
    // Every connected peer is disconnected after its queued packets, whether or not it had joined.
    for (size_t i = 0; i < s_host->peerCount; ++i)
      if (s_host->peers[i].state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_later(&s_host->peers[i], 0);
  } else if (s_hostpeer) {
    // Later, not now: what was sent just before leaving still arrives.
    enet_peer_disconnect_later(s_hostpeer, 0);
  }
  // Let the goodbyes reach the others; what still arrives is not for anyone.
  const int64_t deadline = NowMs() + NetTimeouts().t_leave;
  ENetEvent event;
  // Busy while any peer is neither disconnected nor a zombie.
  auto busy = [this] {
    for (size_t i = 0; i < s_host->peerCount; ++i)
      if (s_host->peers[i].state != ENET_PEER_STATE_DISCONNECTED && s_host->peers[i].state != ENET_PEER_STATE_ZOMBIE)
        return true;
    return false;
  };
  while (busy() && NowMs() < deadline) {
    // The host is serviced here directly because the thread is stopped; received packets are
    // destroyed unread.
    if (enet_host_service(s_host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
      enet_packet_destroy(event.packet);
  }
  // The wait ends when all peers are gone or after t_leave ms, whichever comes first.
  Close();
  s_active = false;
}

bool CNetSession::IsHost() {
  std::lock_guard<std::mutex> hold(s_lock);
  return s_role == ROLE_HOST;
}

bool CNetSession::Connected() {
  std::lock_guard<std::mutex> hold(s_lock);
  return s_role == ROLE_HOST || s_role == ROLE_JOINED;
}

uint32_t CNetSession::LocalId() {
  std::lock_guard<std::mutex> hold(s_lock);
  return s_localid;
}

std::u16string CNetSession::LocalName() {
  std::lock_guard<std::mutex> hold(s_lock);
  return s_localname;
}

std::vector<RNetPlayer> CNetSession::RemotePlayers() {
  std::lock_guard<std::mutex> hold(s_lock);
  std::vector<RNetPlayer> out;
  // A lost session gives no remote players, even though s_players stays filled until Close.
  if (s_role == ROLE_LOST || s_role == ROLE_NONE) return out;
  for (const RNetPlayer& p : s_players)
    if (p.p_id != s_localid) out.push_back(p);
  return out;
}

std::vector<TMess> CNetSession::TakeIncoming() {
  std::lock_guard<std::mutex> hold(s_lock);
  std::vector<TMess> out;
  // The swap hands over everything delivered so far and leaves an empty inbox with its byte count
  // reset.
  out.swap(s_inbox);
  s_inboxbytes = 0;
  return out;
}

bool CNetSession::Send(uint32_t to, const TMess& item, bool guaranteed) {
  std::lock_guard<std::mutex> hold(s_lock);
  // Nothing is sent before an id is assigned, while still joining, or after Close.
  if (!s_host || s_localid == 0) return false;
  // Sending to oneself goes straight to one's own inbox, marked as from oneself, whether this is
  // the host or a joiner.
  if (to == s_localid) {
    TMess self = item;
    self.player = s_localid;
    DeliverLocked(std::move(self));
    return true;
  }
  bool sent = false;
  if (s_role == ROLE_HOST) {
    if (to == 0) {
      // A host's broadcast reaches every joined peer, but its own inbox gets no copy.
      DeliverToPeersLocked(s_localid, 0, item, guaranteed, nullptr);
      sent = true;
    } else if (ENetPeer* peer = PeerOfLocked(to)) {
      RNetPacket packet;
      packet.n_kind = NET_DELIVER;
      packet.n_id = s_localid;
      packet.n_item = item;
      SendPacketLocked(peer, packet, guaranteed);
      sent = true;
    }
  } else if (s_role == ROLE_JOINED && s_hostpeer && (to == 0 || IsPlayerLocked(to))) {
    RNetPacket packet;
    packet.n_kind = NET_SEND;
    packet.n_id = to;
    packet.n_item = item;
    std::vector<uint8_t> bytes = NetEncodePacket(packet);
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), guaranteed ? ENET_PACKET_FLAG_RELIABLE : 0);
    sent = p && enet_peer_send(s_hostpeer, guaranteed ? 0 : 1, p) == 0;
    // A packet that ENet refused is destroyed here.
    if (p && !sent) enet_packet_destroy(p);
  }
  // The host is flushed at once rather than waiting for the thread's next round.
  if (sent) enet_host_flush(s_host);
  return sent;
}

void CNetSession::SendPacketLocked(ENetPeer* peer, const RNetPacket& packet, bool reliable) {
  std::vector<uint8_t> bytes = NetEncodePacket(packet);
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // Reliable packets use channel 0 and unreliable ones channel 1; a refused packet is destroyed
  // and nothing is reported.
  if (p && enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
}

void CNetSession::DeliverLocked(TMess item) {
  const size_t bytes = ItemBytes(item);
  // When either limit is full, the new item is dropped and counted, and the game's next
  // TakeIncoming makes room again.
  if (s_inbox.size() >= kInboxMax || s_inboxbytes + bytes > kInboxBytes) {
    ++s_dropped;
    return;
  }
  s_inboxbytes += bytes;
  s_inbox.push_back(std::move(item));
}

// The packet is encoded once, and one ENet packet is made per peer; except skips the sender so a
// relayed broadcast is not echoed back.
void CNetSession::DeliverToPeersLocked(uint32_t from, uint32_t, const TMess& item, bool reliable, ENetPeer* except) {
  RNetPacket packet;
  packet.n_kind = NET_DELIVER;
  packet.n_id = from;
  packet.n_item = item;
  std::vector<uint8_t> bytes = NetEncodePacket(packet);
  for (auto& [peer, id] : s_peerids) {
    if (peer == except) continue;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (p && enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
  }
}

ENetPeer* CNetSession::PeerOfLocked(uint32_t id) {
  // A linear search over joined peers; only a host fills s_peerids.
  for (auto& [peer, pid] : s_peerids)
    if (pid == id) return peer;
  return nullptr;
}

bool CNetSession::IsPlayerLocked(uint32_t id) const {
  return std::any_of(s_players.begin(), s_players.end(), [id](const RNetPlayer& p) { return p.p_id == id; });
}

void CNetSession::BroadcastPlayersLocked() {
  RNetPacket packet;
  packet.n_kind = NET_PLAYERS;
  // The whole list goes to every joined peer with the sender's id, which joiners take as the
  // current host id.
  packet.n_id = s_localid;
  packet.n_players = s_players;
  for (auto& [peer, id] : s_peerids) SendPacketLocked(peer, packet, true);
}

void CNetSession::Handle(ENetEvent& event) {
  ENetPeer* peer = event.peer;
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      QuickTimeouts(peer);
      if (s_role == ROLE_HOST) {
        // A player only once it has said who it is, and it must say so soon.
        s_unjoined[peer] = NowMs() + NetTimeouts().t_connect;
        break;
      }
      if (peer == s_hostpeer) {
        // Joining, or coming back to the player who took the session over.
        RNetPacket join;
        // A new joiner with id 0 sends JOIN, while a player reconnecting after migration keeps its
        // id and sends REJOIN; both carry the listen port.
        join.n_kind = s_localid == 0 ? NET_JOIN : NET_REJOIN;
        join.n_game = s_game;
        join.n_instance = s_instance;
        join.n_port = s_listenport;
        join.n_id = s_localid;
        join.n_name = s_localname;
        SendPacketLocked(peer, join, true);
      } else {
        enet_peer_disconnect_now(peer, 0);  // not hosting: nobody has business here
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      RNetPacket packet;
      const bool ok = NetDecodePacket(event.packet->data, event.packet->dataLength, packet);
      // The reliability of the incoming packet is kept so the host relays it the same way.
      const bool reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
      // The packet is destroyed right after decoding, and only the decoded packet is used from
      // here on.
      enet_packet_destroy(event.packet);
      if (!ok) {
        ++s_dropped;
      } else if (s_role == ROLE_HOST) {
        HandleAsHost(peer, packet, reliable);
      } else if ((s_role == ROLE_JOINING || s_role == ROLE_JOINED) && peer == s_hostpeer) {
        HandleAsJoiner(peer, packet);
      } else {
        ++s_dropped;
      }
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      PeerGoneLocked(peer);
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void CNetSession::HandleAsHost(ENetPeer* peer, RNetPacket& packet, bool reliable) {
  // A peer not yet in s_peerids is still unjoined: its first packet must be JOIN or REJOIN, and
  // either outcome ends its unjoined timer.
  auto known = s_peerids.find(peer);
  if (known == s_peerids.end()) {
    s_unjoined.erase(peer);
    RNetPacket answer;
    answer.n_kind = NET_REFUSE;
    // Looked up by the id the packet claims, which matters only for REJOIN.
    auto player = std::find_if(s_players.begin(), s_players.end(),
                               [&](const RNetPlayer& p) { return p.p_id == packet.n_id; });
    if (packet.n_kind != NET_JOIN && packet.n_kind != NET_REJOIN) {
      ++s_dropped;
      return;
    }
    // A join for another game or another instance is refused.
    if (packet.n_game != s_game || packet.n_instance != s_instance) {
      answer.n_reason = NET_REFUSE_GAME;
    } else if (packet.n_kind == NET_JOIN) {
      // Full means s_players, host included, has reached the script's limit or NET_PLAYERS_MAX:
      // with maxplayers 4, a host and three joiners leave the fifth refused.
      if ((s_maxplayers > 0 && s_players.size() >= static_cast<size_t>(s_maxplayers)) ||
          s_players.size() >= NET_PLAYERS_MAX) {
        answer.n_reason = NET_REFUSE_FULL;
      } else {
        // Ids only count upward, so a player who left never has its id reused.
        const uint32_t id = s_nextid++;
        s_players.push_back(RNetPlayer{id, packet.n_name, peer->address.host, packet.n_port});
        s_peerids[peer] = id;
        answer.n_id = id;
      }
    } else if (s_awaiting.count(packet.n_id) && player != s_players.end() && player->p_name == packet.n_name &&
               player->p_host == peer->address.host) {
      // A player of the old host, coming back from where it was.
      s_awaiting.erase(packet.n_id);
      // A REJOIN is accepted only while its id is still awaited, with the same name and from the
      // same host address as before; only the port may change.
      player->p_port = packet.n_port;
      s_peerids[peer] = packet.n_id;
      answer.n_id = packet.n_id;
    } else {
      answer.n_reason = NET_REFUSE_UNKNOWN;
    }
    // answer.n_id stays 0 for every refusal, so it marks failure; the REFUSE is sent reliably, and
    // the peer is let go once that has been sent.
    if (answer.n_id == 0) {
      ++s_dropped;
      SendPacketLocked(peer, answer, true);
      enet_peer_disconnect_later(peer, 0);
      return;
    }
    RNetPacket welcome;
    welcome.n_kind = NET_WELCOME;
    welcome.n_id = answer.n_id;
    welcome.n_instance = s_instance;
    welcome.n_migrate = s_migrate;
    welcome.n_name = s_sesname;
    SendPacketLocked(peer, welcome, true);
    // Every player, the newcomer included, gets the new list after the welcome.
    BroadcastPlayersLocked();
    return;
  }
  const uint32_t from = known->second;
  // A joined peer may only send NET_SEND; anything else is counted as dropped.
  if (packet.n_kind != NET_SEND) {
    ++s_dropped;
    return;
  }
  TMess item = std::move(packet.n_item);
  // The host sets the sender from the connection rather than trusting the packet.
  item.player = from;
  const uint32_t to = packet.n_id;
  if (to == 0) {
    // A broadcast is relayed to every other peer and kept by the host, but never echoed to the
    // sender.
    DeliverToPeersLocked(from, 0, item, reliable, peer);
    DeliverLocked(std::move(item));
  } else if (to == s_localid) {
    DeliverLocked(std::move(item));
  } else if (ENetPeer* target = PeerOfLocked(to)) {
    RNetPacket relay;
    relay.n_kind = NET_DELIVER;
    relay.n_id = from;
    relay.n_item = std::move(item);
    SendPacketLocked(target, relay, reliable);
  } else {
    // A target that is not connected to this host is counted as dropped.
    ++s_dropped;
  }
}

void CNetSession::HandleAsJoiner(ENetPeer* peer, RNetPacket& packet) {
  switch (packet.n_kind) {
    case NET_WELCOME:
      // Accepted only while joining, and after migration the id given must match the one kept.
      if (s_role != ROLE_JOINING || (s_localid != 0 && packet.n_id != s_localid)) break;
      s_localid = packet.n_id;
      s_sesname = packet.n_name;
      s_migrate = packet.n_migrate;
      s_role = ROLE_JOINED;
      // Wakes Join, which waits on s_changed.
      s_changed.notify_all();
      return;
    case NET_REFUSE:
      if (s_role != ROLE_JOINING) break;
      s_refusal = packet.n_reason;
      // A refusal makes the session lost, and the reason stays in s_refusal.
      s_role = ROLE_LOST;
      s_hostpeer = nullptr;
      enet_peer_disconnect_now(peer, 0);
      s_changed.notify_all();
      return;
    case NET_PLAYERS: {
      const bool mine = std::any_of(packet.n_players.begin(), packet.n_players.end(),
                                    [&](const RNetPlayer& p) { return p.p_id == s_localid; });
      // A list that does not contain this player is ignored.
      if (s_role != ROLE_JOINED || !mine) break;
      s_players = std::move(packet.n_players);
      // The sender of a player list is taken as the current host.
      s_hostid = packet.n_id;
      return;
    }
    case NET_DELIVER:
      // Items claiming to come from oneself, or from anyone not in the list, are dropped.
      if (s_role != ROLE_JOINED || packet.n_id == s_localid || !IsPlayerLocked(packet.n_id)) break;
      packet.n_item.player = packet.n_id;
      DeliverLocked(std::move(packet.n_item));
      return;
    case NET_CLOSE:
      if (s_role != ROLE_JOINED) break;
      // NET_CLOSE means no migration: the session is lost, and the graceful disconnect lets the
      // host see this player leave.
      s_role = ROLE_LOST;
      s_hostpeer = nullptr;
      enet_peer_disconnect(peer, 0);
      return;
    default:
      break;
  }
  // Every break in the switch lands here: the packet was not wanted in the current state.
  ++s_dropped;
}

void CNetSession::PeerGoneLocked(ENetPeer* peer) {
  s_unjoined.erase(peer);
  if (s_role == ROLE_HOST) {
    auto it = s_peerids.find(peer);
    // An unjoined peer leaving changes no player list.
    if (it == s_peerids.end()) return;
    const uint32_t id = it->second;
    s_peerids.erase(it);
    std::erase_if(s_players, [id](const RNetPlayer& p) { return p.p_id == id; });
    BroadcastPlayersLocked();
    return;
  }
  if (peer != s_hostpeer) return;
  s_hostpeer = nullptr;
  // Never welcomed: a first join has failed.
  if (s_role == ROLE_JOINING && s_localid == 0) {
    s_role = ROLE_LOST;
    s_changed.notify_all();
  } else if (s_role == ROLE_JOINING && NowMs() < s_rejoinuntil) {
    // The successor may not have seen the old host go yet, and turns us
    // away until it has: try it again shortly.
    s_retryat = NowMs() + 50;
  } else if ((s_role == ROLE_JOINED || s_role == ROLE_JOINING) && s_migrate) {
    // The host of a migrating session is gone, or a successor failed outside the retry window, so
    // a new host is chosen.
    HostLostLocked();
  } else {
    // Without migration, losing the host ends the session for this player.
    s_role = ROLE_LOST;
  }
}

void CNetSession::HostLostLocked() {
  const uint32_t gone = s_hostid;
  // The departed host is taken out first, so it cannot be chosen again.
  std::erase_if(s_players, [gone](const RNetPlayer& p) { return p.p_id == gone; });
  // Everyone picks the same successor: the earliest player still there.
  uint32_t next = s_localid;
  // Starting from the local id, the lowest id in the list wins; with ids 1 (gone), 3, 4 and 6,
  // every player picks 3.
  for (const RNetPlayer& p : s_players) next = std::min(next, p.p_id);
  s_hostid = next;
  if (next == s_localid) {
    s_role = ROLE_HOST;
    // Old connections are forgotten, and each other player is awaited as a REJOIN for t_rejoin ms.
    s_peerids.clear();
    s_unjoined.clear();
    s_nextid = s_localid + 1;
    const int64_t deadline = NowMs() + NetTimeouts().t_rejoin;
    for (const RNetPlayer& p : s_players) {
      // New ids continue past every id in use, so a newcomer never gets the id of a player who is
      // rejoining.
      s_nextid = std::max(s_nextid, p.p_id + 1);
      if (p.p_id != s_localid) s_awaiting[p.p_id] = deadline;
    }
    return;
  }
  s_role = ROLE_JOINING;  // with its id kept: the connection sends a rejoin
  // While this window lasts, a disconnect from the successor leads to a retry rather than a
  // further migration.
  s_rejoinuntil = NowMs() + NetTimeouts().t_rejoin;
  ConnectSuccessorLocked();
}

void CNetSession::ConnectSuccessorLocked() {
  s_retryat = 0;
  const uint32_t next = s_hostid;
  auto successor = std::find_if(s_players.begin(), s_players.end(), [next](const RNetPlayer& p) { return p.p_id == next; });
  // The chosen successor is not in the list, so a successor is chosen again.
  if (successor == s_players.end()) {
    HostLostLocked();
    return;
  }
  ENetAddress address{};
  address.host = successor->p_host;
  address.port = successor->p_port;
  s_hostpeer = enet_host_connect(s_host, &address, 2, 0);
  if (!s_hostpeer) {
    // If no connection could be started, the session is lost.
    s_role = ROLE_LOST;
    return;
  }
  QuickTimeouts(s_hostpeer);
}

void CNetSession::CheckTimersLocked() {
  const int64_t now = NowMs();
  // A retry scheduled by PeerGoneLocked reconnects to the same successor once its time has come.
  if (s_role == ROLE_JOINING && s_retryat != 0 && now >= s_retryat) ConnectSuccessorLocked();
  for (auto it = s_unjoined.begin(); it != s_unjoined.end();) {
    if (now < it->second) {
      ++it;
      continue;
    }
    ++s_dropped;
    // Peers that connected but sent no JOIN or REJOIN in time are cut off and counted as dropped.
    enet_peer_disconnect_now(it->first, 0);
    it = s_unjoined.erase(it);
  }
  if (s_role != ROLE_HOST || s_awaiting.empty()) return;
  bool changed = false;
  for (auto it = s_awaiting.begin(); it != s_awaiting.end();) {
    if (now < it->second) {
      ++it;
      continue;
    }
    const uint32_t id = it->first;
    // Players of the old host who did not rejoin in time are removed, and the others get one new
    // list at the end.
    std::erase_if(s_players, [id](const RNetPlayer& p) { return p.p_id == id; });
    it = s_awaiting.erase(it);
    changed = true;
  }
  if (changed) BroadcastPlayersLocked();
}
