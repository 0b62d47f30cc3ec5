#pragma once
// Runs a piece of game code through quillon-eval in a scratch folder of its own
// and returns what it printed: the script functions seen as a game sees them.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct REvalResult {
  std::string out, err;
};

inline REvalResult EvalRun(const std::string& code, const std::string& tag) {
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("quillon-" + tag + "-eval-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "main.qls", std::ios::binary) << code;
  std::string command = "cd " + work.string() + " && " + (fs::path(QUILLON_BINARY_DIR) / "quillon-eval").string() +
                        " main.qls >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  (void)status;
  auto read = [&](const char* name) {
    std::ifstream in(work / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  REvalResult r{read("out.txt"), read("err.txt")};
  fs::remove_all(work);
  return r;
}
