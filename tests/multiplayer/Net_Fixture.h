#pragma once
// Sides of a session in one process, all on 127.0.0.1, with short waits.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "data/Data_Text.h"
#include "multiplayer/Multiplayer_Main.h"

// A UDP port nobody holds right now.
inline uint16_t FreePort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// Polls until `done` or the time is up; the result says which.
inline bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

inline TGuid GameId(uint8_t seed) {
  TGuid g{};
  for (size_t i = 0; i < g.size(); ++i) g[i] = static_cast<uint8_t>(seed + i);
  return g;
}

inline std::u16string Loopback(uint16_t port) { return U16("127.0.0.1:" + std::to_string(port)); }

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    NetTimeouts().t_find = 150;
    NetTimeouts().t_leave = 150;
    NetTimeouts().t_connect = 2000;
    NetTimeouts().t_rejoin = 1500;
    port = FreePort();
  }
  // A side of the game `game` pointed at the test's port.
  void Connect(CMultiplayer& mp, uint8_t game = 1) {
    mp.SetGame(GameId(game));
    ASSERT_TRUE(mp.InitTcpip(Loopback(port)));
  }
  void Host(CMultiplayer& mp, const char* name = "host", int maxplayers = 0) {
    Connect(mp);
    ASSERT_TRUE(mp.SessionCreate(u"table", maxplayers, U16(name)));
  }
  void Join(CMultiplayer& mp, const char* name) {
    Connect(mp);
    ASSERT_EQ(mp.SessionFind(), 1);
    ASSERT_TRUE(mp.SessionJoin(0, U16(name)));
  }
  uint16_t port = 0;
};
