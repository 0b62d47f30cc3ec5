// Whole games' sides in separate processes (quillon-eval), on 127.0.0.1 only:
// what the script functions do when the other players really are elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/common/Eval_Run.h"
#include "tests/multiplayer/Net_Fixture.h"

namespace {

namespace fs = std::filesystem;

// Captured standard output and standard error of one program.
struct RSide {
  std::string out, err;
};

// Runs the programs at the same time, each in a scratch folder of its own,
// and stops any that is still running after 40 seconds.
std::vector<RSide> RunTogether(const std::vector<std::string>& programs, const std::string& tag) {
  // Each program goes into a folder named by tag, process id and index, so parallel sides and
  // other runs do not collide. One thread per program starts them all together, and the joins wait
  // for every side to finish. Output files are read back in program order; a missing file reads as
  // an empty string. Each folder is deleted after reading.
  std::vector<std::thread> running;
  std::vector<fs::path> folders;
  for (size_t i = 0; i < programs.size(); ++i) {
    fs::path work = fs::temp_directory_path() / ("quillon-mp-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(i));
    fs::create_directories(work);
    std::ofstream(work / "main.qls", std::ios::binary) << programs[i];
    folders.push_back(work);
    std::string command = "cd " + work.string() + " && timeout 40 " +
                          (fs::path(QUILLON_BINARY_DIR) / "quillon-eval").string() + " main.qls >out.txt 2>err.txt";
    running.emplace_back([command] { (void)std::system(command.c_str()); });
  }
  for (std::thread& t : running) t.join();
  std::vector<RSide> sides;
  for (const fs::path& work : folders) {
    auto read = [&](const char* name) {
      std::ifstream in(work / name, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    };
    sides.push_back(RSide{read("out.txt"), read("err.txt")});
    fs::remove_all(work);
  }
  return sides;
}

// The search restarts after the inserted text, so a replacement that contains `from` is not
// rescanned.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Bounded waits in game code: every loop gives up after about ten seconds.
const char* kJoin = R"(
mplay_init_tcpip("127.0.0.1:PORT")
n = 0 while (mplay_session_find() == 0 && n < 30) n += 1
show_debug_message(mplay_session_name(0))
show_debug_message(mplay_session_join(0, "NAME"))
n = 0 while (!mplay_message_receive(0) && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_message_name() + " says " + mplay_message_value())
)";

// The expected lines match the calls one for one. Creating a session before any init gives 0;
// connect_status reads 2 after the TCP/IP init and 0 after mplay_end; the modem and serial results
// add up to 0.
TEST(MultiplayerProcesses, WithoutASessionGamesGetZeros) {
  REvalResult r = EvalRun(R"(
show_debug_message(mplay_session_create("s", 0, "p"))
show_debug_message(mplay_message_name())
show_debug_message(mplay_init_tcpip(""))
show_debug_message(mplay_init_ipx())
show_debug_message(mplay_connect_status())
show_debug_message(mplay_data_write(1000001, 5))
show_debug_message(mplay_data_read(-1))
show_debug_message(mplay_message_send("nobody", 1, 2))
show_debug_message(mplay_session_name(0) + "|" + mplay_player_name(0))
mplay_end()
show_debug_message(mplay_connect_status())
show_debug_message(mplay_init_modem("", "555") + mplay_init_serial(1, 9600, 0, 0, 0))
a = mplay_ipaddress()
show_debug_message(a == "" || string_count(".", a) == 3)
)", "mplay");
  EXPECT_EQ(r.out, "0\n(unknown)\n1\n0\n2\n0\n0\n0\n|\n0\n0\n1\n");
  EXPECT_EQ(r.err, "");
}

TEST(MultiplayerProcesses, ThreeSidesExchangeMessagesAndData) {
  const std::string port = std::to_string(FreePort());
  // The host waits for three players, writes data item 5, sends a guaranteed "go" to everyone, and
  // collects two messages. It then waits for the count to drop to 2 when a leaves, and reads b's
  // message by name.
  const std::string host = Replace(R"(
mplay_init_tcpip("127.0.0.1:PORT")
show_debug_message(mplay_session_create("lobby", 0, "host"))
n = 0 while (mplay_player_find() < 3 && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_player_find())
mplay_data_write(5, "shared")
mplay_message_send_guaranteed(0, 1, "go")
got = 0 n = 0
while (got < 2 && n < 1000) {
  if (mplay_message_receive(0)) { show_debug_message("from " + mplay_message_value()) got += 1 }
  else { sleep(10) n += 1 }
}
n = 0 while (mplay_player_find() > 2 && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_player_find())
n = 0 while (!mplay_message_receive("b") && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_message_value())
mplay_end()
show_debug_message(mplay_connect_status())
)", "PORT", port);
  // PORT is replaced before NAME, because the join script and the extra lines both use these
  // placeholders.
  const std::string leaver = Replace(Replace(std::string(kJoin) + R"(
show_debug_message(mplay_data_read(5))
show_debug_message(mplay_message_send_guaranteed("host", 7, "NAME"))
mplay_session_end()
show_debug_message(mplay_session_status())
)", "PORT", port), "NAME", "a");
  const std::string stayer = Replace(Replace(std::string(kJoin) + R"(
show_debug_message(mplay_data_read(5))
show_debug_message(mplay_message_send_guaranteed("host", 7, "NAME"))
n = 0 while (mplay_player_find() > 2 && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_player_name(1))
mplay_message_send_guaranteed("host", 8, "a is gone")
sleep(300)
)", "PORT", port), "NAME", "b");

  std::vector<RSide> sides = RunTogether({host, leaver, stayer}, "three");
  // The two messages reach the host in either order.
  std::string hostout = sides[0].out;
  // Which expected text applies depends on which side's message reached the host first.
  const bool ab = hostout.find("from a\nfrom b\n") != std::string::npos;
  EXPECT_EQ(hostout, ab ? "1\n3\nfrom a\nfrom b\n2\na is gone\n0\n" : "1\n3\nfrom b\nfrom a\n2\na is gone\n0\n") << sides[0].err;
  EXPECT_EQ(sides[1].out, "lobby\n1\nhost says go\nshared\n1\n0\n") << sides[1].err;
  EXPECT_EQ(sides[2].out, "lobby\n1\nhost says go\nshared\n1\nhost\n") << sides[2].err;
  for (const RSide& s : sides) EXPECT_EQ(s.err, "");
}

TEST(MultiplayerProcesses, HostMigrationKeepsTheSessionGoing) {
  const std::string port = std::to_string(FreePort());
  // The host selects session mode 1, waits for both joiners, says "bye" and ends; its only output
  // is the create result.
  const std::string host = Replace(R"(
mplay_init_tcpip("127.0.0.1:PORT")
mplay_session_mode(1)
show_debug_message(mplay_session_create("lobby", 0, "host"))
n = 0 while (mplay_player_find() < 3 && n < 1000) { sleep(10) n += 1 }
mplay_message_send_guaranteed(0, 1, "bye")
sleep(200)
mplay_end()
)", "PORT", port);
  const std::string a = Replace(Replace(std::string(kJoin) + R"(
n = 0 while (!mplay_message_receive("b") && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_message_name() + " says " + mplay_message_value())
show_debug_message(mplay_player_find())
sleep(300)
)", "PORT", port), "NAME", "a");
  // b refreshes the player list until a sits at index 1, then retries the guaranteed send until it
  // succeeds. Every loop is bounded at 1000 rounds of 10 ms.
  const std::string b = Replace(Replace(std::string(kJoin) + R"(
n = 0 while (mplay_player_name(1) != "a" && n < 1000) { mplay_player_find() sleep(10) n += 1 }
n = 0 while (!mplay_message_send_guaranteed("a", 9, "still here") && n < 1000) { sleep(10) n += 1 }
show_debug_message(mplay_player_find())
sleep(300)
)", "PORT", port), "NAME", "b");

  std::vector<RSide> sides = RunTogether({host, a, b}, "migrate");
  EXPECT_EQ(sides[0].out, "1\n") << sides[0].err;
  EXPECT_EQ(sides[1].out, "lobby\n1\nhost says bye\nb says still here\n2\n") << sides[1].err;
  EXPECT_EQ(sides[2].out, "lobby\n1\nhost says bye\n2\n") << sides[2].err;
  for (const RSide& s : sides) EXPECT_EQ(s.err, "");
}

}  // namespace
