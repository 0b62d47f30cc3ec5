#pragma once
// What a game sees of multiplayer: the connection and session state, the
// session and player lists, the queue of received messages, the shared data
// table and the current message. The script functions drive one of these;
// tests may run several side by side in one process.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "multiplayer/Net_Session.h"

enum : int {
  MP_CONNECT_NONE = 0,
  MP_CONNECT_IPX = 1,
  MP_CONNECT_TCPIP = 2,
  MP_CONNECT_MODEM = 3,
  MP_CONNECT_SERIAL = 4,
};
enum : int { MP_SESSION_NONE = 0, MP_SESSION_CREATED = 1, MP_SESSION_JOINED = 2 };

constexpr size_t MP_QUEUE_MAX = 4000;
constexpr int32_t MP_DATA_MAX = 1000000;

class CMultiplayer {
 public:
  CMultiplayer();
  ~CMultiplayer();

  // The game's sessions carry this id; sessions of other games are not seen.
  void SetGame(const TGuid& game) { m_game = game; }

  // Connections. Only TCP/IP exists here; the other kinds are not available.
  bool InitIpx();
  bool InitTcpip(const std::u16string& address);
  bool InitModem(const std::u16string& initstr, const std::u16string& phonenr);
  bool InitSerial(int port, int baudrate, int stopbits, int parity, int flow);
  int ConnectStatus() const { return m_connect; }
  void End();

  void SessionMode(bool migrate) { m_sessionmode = migrate; }
  bool SessionCreate(const std::u16string& sesname, int playnumb, const std::u16string& playername);
  int SessionFind();
  std::u16string SessionName(int numb) const;
  bool SessionJoin(int numb, const std::u16string& playername);
  int SessionStatus() const { return m_session; }
  void SessionEnd();

  int PlayerFind();
  std::u16string PlayerName(int numb) const;
  uint32_t PlayerId(int numb) const;

  bool DataWrite(int32_t ind, const RValue& val);
  RValue DataRead(int32_t ind);
  void DataMode(bool guaranteed) { m_datamode = guaranteed; }

  // A player given as a number is its id (0: all or any); as a string, the
  // first player with exactly that name in a freshly built list.
  bool MessageSend(const RValue& player, int32_t id, const RValue& val, bool guaranteed);
  bool MessageReceive(const RValue& player);
  const TMess& Current() const { return m_current; }
  std::u16string MessageName();
  int MessageCount(const RValue& player);
  void MessageClear(const RValue& player);

  // The network side, for tests: dropped packets and the session's port.
  CNetSession* Session() { return m_net.get(); }
  size_t QueueSize() const { return m_queue.size(); }

 private:
  struct RQueued {
    TMess q_item;
    bool q_taken = false;
  };
  bool InSession() const { return m_session != MP_SESSION_NONE && m_net && m_net->Active(); }
  void ReceivePending();
  void Enqueue(TMess item);
  void Compact();
  // The addressee or sender a script names; false when a name matches nobody.
  bool ResolvePlayer(const RValue& player, uint32_t& id);
  void BuildPlayers();

  TGuid m_game{};
  int m_connect = MP_CONNECT_NONE;
  int m_session = MP_SESSION_NONE;
  std::string m_host;                // TCP/IP: where to look for sessions ("" broadcast)
  uint16_t m_port = NET_DEFAULT_PORT;
  bool m_sessionmode = false;
  bool m_datamode = true;
  std::unique_ptr<CNetSession> m_net;
  std::vector<RNetFound> m_sessions;
  std::vector<RNetPlayer> m_players;  // local player first
  std::vector<RQueued> m_queue;
  size_t m_first = 0;                 // first entry not yet taken
  std::vector<RValue> m_data;
  TMess m_current;
};

// The machine's own IPv4 address as dotted text: the first address of its
// host name; "" when there is none.
std::u16string MultiplayerIpAddress();
