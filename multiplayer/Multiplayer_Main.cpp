/*
 * Implements CMultiplayer, the game's side of multiplayer on top of CNetSession. InitTcpip must
 * succeed before a session can be created or joined, and End takes down the session before the
 * network object. Incoming traffic is pulled from the session only when a script asks for it, by
 * ReceivePending. Messages go into a queue that MessageReceive takes from in arrival order, while
 * data items overwrite slots of a shared table. The player list is rebuilt from the session
 * whenever players are listed or a name must be looked up.
 */
#include "multiplayer/Multiplayer_Main.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "data/Data_Text.h"

namespace {

// A number names a player by id; negative and fractional ids name nobody real.
uint32_t IdOf(double v) {
  // Rounds to the nearest integer. NaN and negatives fail the r >= 0 test and, like values above
  // 32 bits, map to UINT32_MAX; for example 2.6 gives 3 and -1 gives UINT32_MAX.
  const double r = std::nearbyint(v);
  if (!(r >= 0) || r > 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(r);
}

RValue CutForWire(const RValue& val) {
  // Only strings longer than NET_ITEM_STRING_MAX are cut; reals and short strings pass unchanged.
  if (!val.IsString() || val.Text().size() <= NET_ITEM_STRING_MAX) return val;
  return RValue(val.Text().substr(0, NET_ITEM_STRING_MAX));
}

}  // namespace

CMultiplayer::CMultiplayer() = default;

CMultiplayer::~CMultiplayer() { End(); }

// Only TCP/IP is supported: InitIpx, InitModem and InitSerial always return false and leave the
// state unconnected.
bool CMultiplayer::InitIpx() { return false; }

bool CMultiplayer::InitModem(const std::u16string&, const std::u16string&) { return false; }

bool CMultiplayer::InitSerial(int, int, int, int, int) { return false; }

bool CMultiplayer::InitTcpip(const std::u16string& address) {
  // A second init while connected fails, so End must come first.
  if (m_connect != MP_CONNECT_NONE) return false;
  std::string text = Utf16ToUtf8(address);
  uint16_t port = NET_DEFAULT_PORT;
  // The text after the first colon must be only digits in the range 1 to 65535: "host:7000" gives
  // port 7000 and host "host", while "host:", "host:0" and "host:80x" all fail.
  if (size_t colon = text.find(':'); colon != std::string::npos) {
    const std::string digits = text.substr(colon + 1);
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    text.resize(colon);
  }
  uint32_t resolved = 0;
  // An empty host is kept and means broadcast when searching; a non-empty one must resolve now,
  // but only the text is stored.
  if (!text.empty() && !NetResolve(text, resolved)) return false;
  m_host = text;
  m_port = port;
  // The network object lives from here until End, which is why the session methods can dereference
  // m_net once connected.
  m_net = std::make_unique<CNetSession>();
  m_connect = MP_CONNECT_TCPIP;
  return true;
}

void CMultiplayer::End() {
  if (m_connect == MP_CONNECT_NONE) return;
  // The order matters: the session is ended while m_net still exists.
  SessionEnd();
  m_net.reset();
  m_connect = MP_CONNECT_NONE;
}

bool CMultiplayer::SessionCreate(const std::u16string& sesname, int playnumb, const std::u16string& playername) {
  if (m_connect == MP_CONNECT_NONE || m_session != MP_SESSION_NONE) return false;
  // m_sessionmode is read at this point, so a later SessionMode call does not change a session
  // that is already created.
  if (!m_net->Create(m_game, m_port, sesname, playnumb, m_sessionmode, playername)) return false;
  m_session = MP_SESSION_CREATED;
  return true;
}

int CMultiplayer::SessionFind() {
  if (m_connect == MP_CONNECT_NONE) return 0;
  // Each search replaces the list, so the indices given to SessionName and SessionJoin refer to
  // the latest search.
  m_sessions = NetFindSessions(m_game, m_host, m_port);
  return static_cast<int>(m_sessions.size());
}

std::u16string CMultiplayer::SessionName(int numb) const {
  if (numb < 0 || numb >= static_cast<int>(m_sessions.size())) return u"";
  return m_sessions[numb].f_name;
}

bool CMultiplayer::SessionJoin(int numb, const std::u16string& playername) {
  if (m_connect == MP_CONNECT_NONE || m_session != MP_SESSION_NONE) return false;
  if (numb < 0 || numb >= static_cast<int>(m_sessions.size())) return false;
  // CNetSession::Join blocks until the host welcomes or refuses this player, the connection is
  // lost, or t_connect runs out.
  if (!m_net->Join(m_game, m_sessions[numb], playername)) return false;
  m_session = MP_SESSION_JOINED;
  return true;
}

void CMultiplayer::SessionEnd() {
  if (m_connect == MP_CONNECT_NONE || m_session == MP_SESSION_NONE) return;
  m_net->End();
  m_session = MP_SESSION_NONE;
}

void CMultiplayer::BuildPlayers() {
  m_players.clear();
  if (!InSession()) return;
  // The local player comes first, with host and port left at 0, followed by everyone else the
  // session lists.
  m_players.push_back(RNetPlayer{m_net->LocalId(), m_net->LocalName(), 0, 0});
  for (RNetPlayer& p : m_net->RemotePlayers()) m_players.push_back(std::move(p));
}

int CMultiplayer::PlayerFind() {
  if (!InSession()) return 0;
  BuildPlayers();
  return static_cast<int>(m_players.size());
}

std::u16string CMultiplayer::PlayerName(int numb) const {
  if (numb < 0 || numb >= static_cast<int>(m_players.size())) return u"";
  return m_players[numb].p_name;
}

uint32_t CMultiplayer::PlayerId(int numb) const {
  if (numb < 0 || numb >= static_cast<int>(m_players.size())) return 0;
  return m_players[numb].p_id;
}

bool CMultiplayer::ResolvePlayer(const RValue& player, uint32_t& id) {
  if (!player.IsString()) {
    // A number is taken as the id without checking that any player has it; only names are looked
    // up.
    id = IdOf(player.val);
    return true;
  }
  // The list is rebuilt first, so a player who arrived since the last call can be found by name.
  BuildPlayers();
  for (const RNetPlayer& p : m_players)
    if (p.p_name == player.Text()) {
      id = p.p_id;
      return true;
    }
  return false;
}

void CMultiplayer::Compact() {
  // Taken entries go and the rest keep their order; since every survivor is untaken, the first
  // untaken index becomes 0.
  std::erase_if(m_queue, [](const RQueued& q) { return q.q_taken; });
  m_first = 0;
}

void CMultiplayer::Enqueue(TMess item) {
  // Full means MP_QUEUE_MAX entries, taken ones included. Compacting frees the taken ones, and
  // only if every slot holds an untaken message is the new one lost.
  if (m_queue.size() >= MP_QUEUE_MAX) Compact();
  if (m_queue.size() >= MP_QUEUE_MAX) return;  // still full: the newcomer is dropped
  m_queue.push_back(RQueued{std::move(item), false});
}

void CMultiplayer::ReceivePending() {
  if (!InSession()) return;
  for (TMess& item : m_net->TakeIncoming()) {
    if (item.ismessage) {
      Enqueue(std::move(item));
    } else if (item.messid >= 0 && item.messid <= MP_DATA_MAX) {
      if (static_cast<size_t>(item.messid) >= m_data.size()) m_data.resize(item.messid + 1);
      m_data[item.messid] = std::move(item.val);
    }
  }
}

bool CMultiplayer::DataWrite(int32_t ind, const RValue& val) {
  if (!InSession() || ind < 0 || ind > MP_DATA_MAX) return false;
  TMess item;
  item.ismessage = false;
  item.messid = ind;
  item.val = CutForWire(val);
  // The item goes to everyone (0) with the current data mode, and the local slot is updated only
  // once the send is accepted, with the same trimmed value the others get.
  if (!m_net->Send(0, item, m_datamode)) return false;
  if (static_cast<size_t>(ind) >= m_data.size()) m_data.resize(ind + 1);
  m_data[ind] = std::move(item.val);
  return true;
}

RValue CMultiplayer::DataRead(int32_t ind) {
  if (!InSession()) return RValue();
  // Pending traffic is absorbed first, so a value another player wrote is seen without a separate
  // receive call.
  ReceivePending();
  if (ind < 0 || ind > MP_DATA_MAX || static_cast<size_t>(ind) >= m_data.size()) return RValue();
  return m_data[ind];
}

bool CMultiplayer::MessageSend(const RValue& player, int32_t id, const RValue& val, bool guaranteed) {
  if (!InSession()) return false;
  uint32_t to = 0;
  if (!ResolvePlayer(player, to)) return false;
  TMess item;
  item.ismessage = true;
  item.messid = id;
  item.val = CutForWire(val);
  return m_net->Send(to, item, guaranteed);
}

bool CMultiplayer::MessageReceive(const RValue& player) {
  ReceivePending();
  uint32_t from = 0;
  if (!ResolvePlayer(player, from)) return false;
  bool took = false;
  for (size_t i = m_first; i < m_queue.size(); ++i) {
    RQueued& q = m_queue[i];
    // With from at 0, any sender matches; otherwise only that player's messages do. The first
    // match in arrival order becomes current and is marked taken, not removed.
    if (q.q_taken || (from != 0 && q.q_item.player != from)) continue;
    m_current = q.q_item;
    q.q_taken = true;
    took = true;
    break;
  }
  while (m_first < m_queue.size() && m_queue[m_first].q_taken) ++m_first;
  return took;
}

std::u16string CMultiplayer::MessageName() {
  BuildPlayers();
  for (const RNetPlayer& p : m_players)
    if (p.p_id == m_current.player && m_current.player != 0) return p.p_name;
  return u"(unknown)";
}

int CMultiplayer::MessageCount(const RValue& player) {
  if (!InSession()) return 0;
  ReceivePending();
  uint32_t from = 0;
  if (!ResolvePlayer(player, from)) return 0;
  int count = 0;
  for (size_t i = m_first; i < m_queue.size(); ++i)
    if (!m_queue[i].q_taken && (from == 0 || m_queue[i].q_item.player == from)) ++count;
  return count;
}

void CMultiplayer::MessageClear(const RValue& player) {
  ReceivePending();
  uint32_t from = 0;
  if (!ResolvePlayer(player, from)) return;
  for (size_t i = m_first; i < m_queue.size(); ++i)
    if (from == 0 || m_queue[i].q_item.player == from) m_queue[i].q_taken = true;
  Compact();
}

std::u16string MultiplayerIpAddress() {
  char name[256] = {};
  // One byte is held back so the buffer stays null-terminated even if the name fills it.
  if (gethostname(name, sizeof name - 1) != 0) return u"";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return u"";
  // With AF_INET hinted, the first result is IPv4, and its four address bytes are in network
  // order, most significant first, giving the a.b.c.d text.
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const auto* b = reinterpret_cast<const uint8_t*>(&in->sin_addr);
  std::string text = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                     std::to_string(b[3]);
  freeaddrinfo(found);
  return U16(text);
}
