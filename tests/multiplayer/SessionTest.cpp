// Sessions between sides in one process on 127.0.0.1: hosting, finding,
// joining, the player lists, messages, shared data, leaving and migration.
#include <gtest/gtest.h>

#include "tests/multiplayer/Net_Fixture.h"

namespace {

using Session = NetFixture;

// Converts UTF-16 to UTF-8 so that checks can compare against narrow literals and gtest prints
// readable text when one fails.
std::string Name(const std::u16string& s) { return Utf16ToUtf8(s); }

// Before any connection is set up, every call either fails or returns its empty answer: zero
// counts, an empty name, id 0.
TEST(MultiplayerState, WithoutNetworkEverythingAnswersZero) {
  CMultiplayer mp;
  EXPECT_FALSE(mp.SessionCreate(u"s", 0, u"p"));
  EXPECT_EQ(mp.SessionFind(), 0);
  EXPECT_EQ(mp.PlayerFind(), 0);
  EXPECT_FALSE(mp.DataWrite(0, RValue(1.0)));
  EXPECT_EQ(mp.DataRead(0).val, 0);
  EXPECT_FALSE(mp.MessageSend(RValue(0.0), 1, RValue(2.0), true));
  EXPECT_EQ(mp.MessageCount(RValue(0.0)), 0);
  EXPECT_FALSE(mp.MessageReceive(RValue(0.0)));
  // With no current message, the sender's name reads as "(unknown)" rather than "".
  EXPECT_EQ(Name(mp.MessageName()), "(unknown)");
  EXPECT_EQ(Name(mp.SessionName(0)), "");
  EXPECT_EQ(mp.PlayerId(0), 0u);
  // Only TCP/IP is offered; the other kinds are not available here.
  EXPECT_FALSE(mp.InitIpx());
  EXPECT_FALSE(mp.InitModem(u"", u"555"));
  EXPECT_FALSE(mp.InitSerial(1, 9600, 0, 0, 0));
  EXPECT_EQ(mp.ConnectStatus(), MP_CONNECT_NONE);
  // "notaport" is not a number and 70000 lies above the 16-bit port range of 0 to 65535, so both
  // are refused and the status stays at none.
  EXPECT_FALSE(mp.InitTcpip(u"127.0.0.1:notaport"));
  EXPECT_FALSE(mp.InitTcpip(u"127.0.0.1:70000"));
  // An empty address is accepted and opens the TCP/IP connection.
  ASSERT_TRUE(mp.InitTcpip(u""));
  EXPECT_EQ(mp.ConnectStatus(), MP_CONNECT_TCPIP);
  // Once a connection is open, both a different kind and a second TCP/IP call are refused, and the
  // open one is left as it was.
  EXPECT_FALSE(mp.InitIpx()) << "a second connection";
  EXPECT_FALSE(mp.InitTcpip(u""));
  EXPECT_EQ(mp.ConnectStatus(), MP_CONNECT_TCPIP);
  // End closes the connection, so the status returns to none.
  mp.End();
  EXPECT_EQ(mp.ConnectStatus(), MP_CONNECT_NONE);
}

TEST_F(Session, CreateFindJoinAndPlayerLists) {
  CMultiplayer host, guest, third;
  Host(host);
  EXPECT_EQ(host.SessionStatus(), MP_SESSION_CREATED);
  EXPECT_FALSE(host.SessionCreate(u"again", 0, u"x")) << "already in a session";
  Connect(guest);
  // Exactly one session is on the port; index 1 is past the end, so its name is empty and joining
  // it fails.
  ASSERT_EQ(guest.SessionFind(), 1);
  EXPECT_EQ(Name(guest.SessionName(0)), "table");
  EXPECT_EQ(Name(guest.SessionName(1)), "");
  EXPECT_FALSE(guest.SessionJoin(1, u"guest"));
  ASSERT_TRUE(guest.SessionJoin(0, u"guest"));
  EXPECT_EQ(guest.SessionStatus(), MP_SESSION_JOINED);
  Join(third, "third");

  // Player lists reach the other sides asynchronously, so the test polls until both sides see all
  // three players.
  ASSERT_TRUE(WaitFor([&] { return host.PlayerFind() == 3 && guest.PlayerFind() == 3; }));
  // On the host, players are listed in join order, starting with the host.
  EXPECT_EQ(Name(host.PlayerName(0)), "host");
  EXPECT_EQ(Name(host.PlayerName(1)), "guest");
  EXPECT_EQ(Name(host.PlayerName(2)), "third");
  EXPECT_EQ(Name(guest.PlayerName(0)), "guest") << "the local player comes first";
  EXPECT_EQ(Name(guest.PlayerName(1)), "host");
  // Ids agree across sides: the guest's entry for the host carries the host's own id.
  EXPECT_EQ(guest.PlayerId(1), host.PlayerId(0));
  // The guest's index 0 is the guest itself, so its id differs from the third player's.
  EXPECT_NE(guest.PlayerId(0), third.Session()->LocalId());
  EXPECT_EQ(Name(host.PlayerName(3)), "");

  // A name too long for the player list is cut, the same on every side.
  CMultiplayer wordy;
  // Joins with a 5000-character name; the lists on every side hold it cut to NET_PLAYER_NAME_MAX
  // characters.
  Join(wordy, std::string(5000, 'w').c_str());
  ASSERT_TRUE(WaitFor([&] { return guest.PlayerFind() == 4; }));
  EXPECT_EQ(guest.PlayerName(3), std::u16string(NET_PLAYER_NAME_MAX, u'w'));
  // The joiner's own local name is cut to the same length, so it matches what the others see.
  EXPECT_EQ(wordy.Session()->LocalName(), guest.PlayerName(3));
}

TEST_F(Session, OtherGamesAndFullSessionsAreNotJoined) {
  CMultiplayer host, stranger, guest, late;
  // A limit of two players: with the host and one guest in, the late join below is refused.
  Host(host, "host", 2);
  CMultiplayer rival;
  Connect(rival);
  // The first host already holds the port, so a second session cannot be created and the rival
  // stays outside any session.
  EXPECT_FALSE(rival.SessionCreate(u"taken", 0, u"r")) << "the port is the first host's";
  EXPECT_EQ(rival.SessionStatus(), MP_SESSION_NONE);
  // Connects with game id 2, which differs from the hosted game's id.
  Connect(stranger, 2);
  EXPECT_EQ(stranger.SessionFind(), 0) << "another game's session is not reported";
  Join(guest, "guest");
  Connect(late);
  ASSERT_EQ(late.SessionFind(), 1);
  // The session is full, so the join fails, the late side stays out and the host still counts two
  // players.
  EXPECT_FALSE(late.SessionJoin(0, u"late"));
  EXPECT_EQ(late.SessionStatus(), MP_SESSION_NONE);
  EXPECT_EQ(host.PlayerFind(), 2);
}

TEST_F(Session, MessagesToOnePlayerAndToAll) {
  CMultiplayer host, guest, third;
  Host(host);
  Join(guest, "guest");
  Join(third, "third");
  ASSERT_TRUE(WaitFor([&] { return guest.PlayerFind() == 3 && third.PlayerFind() == 3; }));
  const uint32_t hostid = host.Session()->LocalId(), guestid = guest.Session()->LocalId();

  // Host to one, guest to one by name (relayed), guest to all.
  ASSERT_TRUE(host.MessageSend(RValue(double(guestid)), 10, RValue(1.0), true));
  ASSERT_TRUE(guest.MessageSend(RValue(std::u16string(u"third")), 11, RValue(std::u16string(u"hi")), true));
  ASSERT_TRUE(guest.MessageSend(RValue(0.0), 12, RValue(2.0), true));
  // An unknown name or id fails at send time instead of being queued.
  EXPECT_FALSE(guest.MessageSend(RValue(std::u16string(u"nobody")), 1, RValue(2.0), true));
  EXPECT_FALSE(guest.MessageSend(RValue(999.0), 1, RValue(2.0), true)) << "not a player";

  // Third gets the guest's message by name (11) and the guest's message to all (12), but nothing
  // from the host.
  ASSERT_TRUE(WaitFor([&] { return third.MessageCount(RValue(0.0)) == 2; }));
  ASSERT_TRUE(third.MessageReceive(RValue(0.0)));
  EXPECT_EQ(third.Current().messid, 11) << "arrival order";
  EXPECT_EQ(Name(third.Current().val.Text()), "hi");
  EXPECT_EQ(third.Current().player, guestid) << "stamped with the real sender";
  EXPECT_EQ(Name(third.MessageName()), "guest");
  EXPECT_EQ(third.MessageCount(RValue(0.0)), 1) << "taken messages are not counted";
  // Receiving filtered by the sender's name takes the guest's remaining message.
  ASSERT_TRUE(third.MessageReceive(RValue(std::u16string(u"guest"))));
  EXPECT_EQ(third.Current().messid, 12);
  EXPECT_FALSE(third.MessageReceive(RValue(0.0)));

  // The host's count filtered by the guest's id sees the message to all; nothing in its queue
  // claims the host as sender.
  ASSERT_TRUE(WaitFor([&] { return host.MessageCount(RValue(double(guestid))) == 1; }));
  EXPECT_EQ(host.MessageCount(RValue(double(hostid))), 0);
  // The guest's one message is the host's message 10.
  ASSERT_TRUE(WaitFor([&] { return guest.MessageCount(RValue(0.0)) == 1; }));
  guest.MessageClear(RValue(0.0));
  EXPECT_EQ(guest.MessageCount(RValue(0.0)), 0);
  EXPECT_EQ(guest.QueueSize(), 0u) << "clearing compacts the queue";
  // Not guaranteed messages travel too (on loopback nothing is lost).
  ASSERT_TRUE(third.MessageSend(RValue(double(hostid)), 13, RValue(3.0), false));
  const double thirdid = third.Session()->LocalId();
  // Filters by the third player's id, given as a real value.
  ASSERT_TRUE(WaitFor([&] { return host.MessageReceive(RValue(thirdid)); }));
  EXPECT_EQ(host.Current().messid, 13);
  EXPECT_EQ(host.Current().val.val, 3.0);
}

TEST_F(Session, SharedDataReachesEveryPlayer) {
  CMultiplayer host, guest;
  Host(host);
  Join(guest, "guest");
  // Valid indexes run from 0 to 1000000, so 1000001 and -1 are both refused.
  EXPECT_FALSE(host.DataWrite(1000001, RValue(5.0)));
  EXPECT_FALSE(host.DataWrite(-1, RValue(5.0)));
  ASSERT_TRUE(host.DataWrite(7, RValue(5.0)));
  EXPECT_EQ(host.DataRead(7).val, 5.0);
  // The string written after DataMode(false) still reaches the guest, as the poll below shows.
  host.DataMode(false);
  ASSERT_TRUE(host.DataWrite(1000000, RValue(std::u16string(u"top"))));
  // Polls until the real at 7 and the string at 1000000 have both arrived.
  ASSERT_TRUE(WaitFor([&] { return guest.DataRead(7).val == 5.0 && guest.DataRead(1000000).IsString(); }));
  EXPECT_EQ(Name(guest.DataRead(1000000).Text()), "top");
  // Indexes never written, and negative ones, read as the real 0.
  EXPECT_EQ(guest.DataRead(6).val, 0.0) << "entries between are real 0";
  EXPECT_EQ(guest.DataRead(-1).val, 0.0);
  // Writes from a guest reach the host as well.
  ASSERT_TRUE(guest.DataWrite(7, RValue(6.0)));
  ASSERT_TRUE(WaitFor([&] { return host.DataRead(7).val == 6.0; }));
  EXPECT_EQ(host.MessageCount(RValue(0.0)), 0) << "data items are not messages";
}

TEST_F(Session, LeavingAndClosingReachTheOthers) {
  CMultiplayer host, guest, third;
  Host(host);
  Join(guest, "guest");
  Join(third, "third");
  ASSERT_TRUE(WaitFor([&] { return third.PlayerFind() == 3; }));
  // Leaving the session keeps the TCP/IP connection open.
  guest.SessionEnd();
  EXPECT_EQ(guest.SessionStatus(), MP_SESSION_NONE);
  EXPECT_EQ(guest.ConnectStatus(), MP_CONNECT_TCPIP);
  ASSERT_TRUE(WaitFor([&] { return host.PlayerFind() == 2 && third.PlayerFind() == 2; }))
      << host.PlayerFind() << " " << third.PlayerFind();
  // With the guest gone, the host moves up to index 1 in the third player's list.
  EXPECT_EQ(Name(third.PlayerName(1)), "host");

  // Without migration the session ends with its host.
  host.End();
  EXPECT_EQ(host.ConnectStatus(), MP_CONNECT_NONE);
  // The third player's list shrinks to itself alone, and sending to all now fails.
  ASSERT_TRUE(WaitFor([&] { return third.PlayerFind() == 1; }));
  EXPECT_FALSE(third.MessageSend(RValue(0.0), 1, RValue(1.0), true));
  EXPECT_EQ(third.SessionStatus(), MP_SESSION_JOINED) << "the game ends its side itself";
}

TEST_F(Session, HostMigration) {
  CMultiplayer host, a, b;
  // Turns migration on before hosting; without it the session ends with its host, as in the test
  // above.
  host.SessionMode(true);
  Host(host);
  Join(a, "a");
  Join(b, "b");
  ASSERT_TRUE(WaitFor([&] { return b.PlayerFind() == 3; }));
  host.SessionEnd();
  // The earliest remaining player takes over, and the other comes back to it.
  ASSERT_TRUE(WaitFor([&] { return a.Session()->IsHost() && b.Session()->Connected() && b.PlayerFind() == 2; }));
  EXPECT_EQ(a.PlayerFind(), 2);
  EXPECT_EQ(Name(b.PlayerName(1)), "a");
  // b reaches the new host by name, and the new host sees b as the sender.
  ASSERT_TRUE(b.MessageSend(RValue(std::u16string(u"a")), 4, RValue(8.0), true));
  ASSERT_TRUE(WaitFor([&] { return a.MessageReceive(RValue(0.0)); }));
  EXPECT_EQ(a.Current().messid, 4);
  EXPECT_EQ(Name(a.MessageName()), "b");
  // Data written by the new host reaches b, showing the session works again after migration.
  ASSERT_TRUE(a.DataWrite(3, RValue(9.0)));
  ASSERT_TRUE(WaitFor([&] { return b.DataRead(3).val == 9.0; }));
}

}  // namespace
