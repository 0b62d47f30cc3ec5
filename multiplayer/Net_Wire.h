#pragma once
// What travels between the players of a session: the packets of the session
// protocol (inside ENet), the datagrams that find sessions, and the item (a
// message or a shared data entry) that games exchange. docs/multiplayer.md
// has the byte layouts.
//
// Everything here reads data from other machines: a decoder accepts a buffer
// only when its version, kind and every length agree exactly, and answers
// false for anything else. It never reads past the end and never allocates
// more than the packet itself can justify.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/Code_Value.h"

constexpr uint8_t NET_WIRE_VERSION = 1;
// Longest string value an item carries; longer texts are cut to this.
constexpr uint32_t NET_ITEM_STRING_MAX = 32000;
// Session names. Player names are shorter, so that the whole player list of
// the largest session fits in one packet.
constexpr uint32_t NET_NAME_MAX = 1024;
constexpr uint32_t NET_PLAYER_NAME_MAX = 100;
constexpr size_t NET_PLAYERS_MAX = 256;
// Largest session packet: a send carrying an item with the longest string.
constexpr size_t NET_PACKET_MAX = 2 + 4 + 10 + 2 * NET_ITEM_STRING_MAX;

static_assert(10 + NET_PLAYERS_MAX * (14 + 2 * NET_PLAYER_NAME_MAX) <= NET_PACKET_MAX,
              "the longest player list must fit in one packet");

using TGuid = std::array<uint8_t, 16>;

// One message or shared data item.
struct TMess {
  uint32_t player = 0;   // sender on receipt; addressee when sending (0: all)
  bool ismessage = false;
  int32_t messid = 0;    // message id, or the index of the data item
  RValue val;
};

enum ENetKind : uint8_t {
  NET_JOIN = 1,     // joiner -> host: game, listening port, player name
  NET_WELCOME = 2,  // host -> joiner: its player id and the session
  NET_REFUSE = 3,   // host -> joiner: why not
  NET_PLAYERS = 4,  // host -> everyone: the whole player list
  NET_SEND = 5,     // player -> host: an item for one player or all
  NET_DELIVER = 6,  // host -> player: an item and who sent it
  NET_CLOSE = 7,    // host -> everyone: the session ends
  NET_REJOIN = 8,   // player -> new host after the host left: same id and name
};

enum ENetRefusal : uint8_t {
  NET_REFUSE_GAME = 1,     // another game, or a session instance that is gone
  NET_REFUSE_FULL = 2,
  NET_REFUSE_UNKNOWN = 3,  // a rejoin from someone who was not a player
};

struct RNetPlayer {
  uint32_t p_id = 0;
  std::u16string p_name;
  uint32_t p_host = 0;  // IPv4 address as ENet keeps it (network order)
  uint16_t p_port = 0;  // where this player listens when it takes over the session
};

// A decoded session packet. Only the fields of its kind carry meaning.
struct RNetPacket {
  ENetKind n_kind = NET_JOIN;
  TGuid n_game{};      // JOIN, REJOIN
  TGuid n_instance{};  // JOIN, REJOIN, WELCOME
  uint16_t n_port = 0; // JOIN, REJOIN
  std::u16string n_name;  // JOIN, REJOIN: player; WELCOME: session
  uint32_t n_id = 0;   // WELCOME: yours; REJOIN: mine; PLAYERS: the host's; SEND: addressee; DELIVER: sender
  bool n_migrate = false;  // WELCOME
  uint8_t n_reason = 0;    // REFUSE
  std::vector<RNetPlayer> n_players;  // PLAYERS
  TMess n_item;        // SEND, DELIVER
};

// The item alone, as the games' own layout has it (little-endian): kind,
// id, value kind, then a double or a count and UTF-16 code units.
void NetEncodeItem(const TMess& item, std::vector<uint8_t>& out);
bool NetDecodeItem(const uint8_t* data, size_t size, TMess& item);

std::vector<uint8_t> NetEncodePacket(const RNetPacket& packet);
bool NetDecodePacket(const uint8_t* data, size_t size, RNetPacket& packet);

// Finding sessions: a query names the game; an answer describes one session.
// A query is padded to a size no answer exceeds, so that a forged sender
// address cannot turn a host into an amplifier against someone else.
constexpr size_t NET_QUERY_SIZE = 512;
constexpr uint32_t NET_ANSWER_NAME_MAX = 200;
struct RNetQuery {
  TGuid q_game{};
};
struct RNetAnswer {
  TGuid a_game{};
  TGuid a_instance{};
  uint32_t a_players = 0;
  uint32_t a_maxplayers = 0;  // 0: no limit
  std::u16string a_name;
};
std::vector<uint8_t> NetEncodeQuery(const RNetQuery& query);
std::vector<uint8_t> NetEncodeAnswer(const RNetAnswer& answer);
bool NetDecodeQuery(const uint8_t* data, size_t size, RNetQuery& query);
bool NetDecodeAnswer(const uint8_t* data, size_t size, RNetAnswer& answer);
