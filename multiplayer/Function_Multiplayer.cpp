/*
 * Registers the mplay_ script functions. Each one is a handler that converts its script arguments,
 * forwards them to the single CMultiplayer of the run and stores any result in r. Every handler
 * reaches that state through Mp(), which first sets it to the id of the game being played, so
 * session creation and search only involve that game. The number at the end of each registration
 * matches how many entries of a the handler reads.
 */
#include "multiplayer/Function_Multiplayer.h"

#include "multiplayer/Multiplayer_Main.h"
#include "script/Function_Handler.h"
#include "script/Function_Math.h"
#include "world/World_Data.h"
#include "world/World_Game.h"

namespace {

constexpr auto Reg = FunctionRegisterAscii;

// The state, answering for the game being played (its id names its sessions).
CMultiplayer& Mp() {
  CMultiplayer& mp = Multiplayer();
  // With no game loaded, the id set earlier stays in place.
  if (const CWorldData* game = WorldGame()) mp.SetGame(game->g_guid);
  return mp;
}

// Arguments round to the nearest integer, and Flag treats anything that rounds to zero as false:
// 0.4 is false and 0.6 is true.
int Int(const RValue& v) { return RoundToInt(v.val); }
bool Flag(const RValue& v) { return RoundToInt(v.val) != 0; }
// A non-string argument becomes an empty string rather than the text of its number.
std::u16string Str(const RValue& v) { return v.IsString() ? v.Text() : std::u16string(); }

void RegisterConnections() {
  // Booleans, counts and ids all reach scripts as reals.
  Reg("mplay_init_ipx", QL_HANDLER { r.SetReal(Mp().InitIpx()); }, 0);
  Reg("mplay_init_tcpip", QL_HANDLER { r.SetReal(Mp().InitTcpip(Str(a[0]))); }, 1);
  Reg("mplay_init_modem", QL_HANDLER { r.SetReal(Mp().InitModem(Str(a[0]), Str(a[1]))); }, 2);
  Reg("mplay_init_serial", QL_HANDLER {
    r.SetReal(Mp().InitSerial(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]), Int(a[4])));
  }, 5);
  Reg("mplay_connect_status", QL_HANDLER { r.SetReal(Mp().ConnectStatus()); }, 0);
  Reg("mplay_end", QL_HANDLER { Mp().End(); }, 0);
}

void RegisterSessions() {
  Reg("mplay_session_mode", QL_HANDLER { Mp().SessionMode(Flag(a[0])); }, 1);
  Reg("mplay_session_create", QL_HANDLER {
    r.SetReal(Mp().SessionCreate(Str(a[0]), Int(a[1]), Str(a[2])));
  }, 3);
  Reg("mplay_session_find", QL_HANDLER { r.SetReal(Mp().SessionFind()); }, 0);
  Reg("mplay_session_name", QL_HANDLER { r.SetString(Mp().SessionName(Int(a[0]))); }, 1);
  Reg("mplay_session_join", QL_HANDLER { r.SetReal(Mp().SessionJoin(Int(a[0]), Str(a[1]))); }, 2);
  Reg("mplay_session_status", QL_HANDLER { r.SetReal(Mp().SessionStatus()); }, 0);
  Reg("mplay_session_end", QL_HANDLER { Mp().SessionEnd(); }, 0);
}

void RegisterPlayersAndData() {
  Reg("mplay_player_find", QL_HANDLER { r.SetReal(Mp().PlayerFind()); }, 0);
  Reg("mplay_player_name", QL_HANDLER { r.SetString(Mp().PlayerName(Int(a[0]))); }, 1);
  Reg("mplay_player_id", QL_HANDLER { r.SetReal(Mp().PlayerId(Int(a[0]))); }, 1);
  // The value goes through as given, string or real, and is trimmed on the network side if it is a
  // long string.
  Reg("mplay_data_write", QL_HANDLER { r.SetReal(Mp().DataWrite(Int(a[0]), a[1])); }, 2);
  // The stored value is copied whole, so the script gets back a string or a real, whichever it
  // was.
  Reg("mplay_data_read", QL_HANDLER { CopyValue(r, Mp().DataRead(Int(a[0]))); }, 1);
  Reg("mplay_data_mode", QL_HANDLER { Mp().DataMode(Flag(a[0])); }, 1);
}

void RegisterMessages() {
  // The player argument is passed as it stands, so MessageSend can tell a name from an id.
  Reg("mplay_message_send", QL_HANDLER { r.SetReal(Mp().MessageSend(a[0], Int(a[1]), a[2], false)); }, 3);
  Reg("mplay_message_send_guaranteed", QL_HANDLER {
    r.SetReal(Mp().MessageSend(a[0], Int(a[1]), a[2], true));
  }, 3);
  Reg("mplay_message_receive", QL_HANDLER { r.SetReal(Mp().MessageReceive(a[0])); }, 1);
  // These read the message most recently taken by mplay_message_receive; before any is taken, they
  // give the fields of a default TMess.
  Reg("mplay_message_id", QL_HANDLER { r.SetReal(Mp().Current().messid); }, 0);
  Reg("mplay_message_value", QL_HANDLER { CopyValue(r, Mp().Current().val); }, 0);
  Reg("mplay_message_player", QL_HANDLER { r.SetReal(Mp().Current().player); }, 0);
  Reg("mplay_message_name", QL_HANDLER { r.SetString(Mp().MessageName()); }, 0);
  Reg("mplay_message_count", QL_HANDLER { r.SetReal(Mp().MessageCount(a[0])); }, 1);
  Reg("mplay_message_clear", QL_HANDLER { Mp().MessageClear(a[0]); }, 1);
  Reg("mplay_ipaddress", QL_HANDLER { r.SetString(MultiplayerIpAddress()); }, 0);
}

}  // namespace

// A function-local static, created on first use and shared by every handler and by anything else
// calling Multiplayer().
CMultiplayer& Multiplayer() {
  static CMultiplayer state;
  return state;
}

void RegisterMultiplayerFunctions() {
  RegisterConnections();
  RegisterSessions();
  RegisterPlayersAndData();
  RegisterMessages();
}
