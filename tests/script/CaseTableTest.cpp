// Runs the script-language case tables through quillon-eval, on the compiled
// engine and on the tree walker that it is checked against. A table file
// holds cases of the form:
//   === title [options for quillon-eval]
//   --- script NAME        (any number; becomes NAME.qls, passed with -s)
//   --- main
//   --- out                (expected standard output)
//   --- err                (expected standard error; line breaks normalised)
// A case with expected error output must exit with status 1, others with 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RCase {
  std::string file, title, options;
  std::vector<std::pair<std::string, std::string>> scripts;
  std::string main, out, err;
};

// Expected output without the blank lines that separate cases.
std::string Block(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == '\n') --end;
  return end ? s.substr(0, end) + "\n" : "";
}

std::vector<RCase> LoadCases(const fs::path& path) {
  std::vector<RCase> cases;
  std::ifstream in(path);
  std::string line, section;
  std::string* target = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.emplace_back();
      cases.back().file = path.filename().string();
      std::string head = line.substr(4);
      size_t opt = head.find(" [");
      cases.back().title = head.substr(0, opt);
      if (opt != std::string::npos) cases.back().options = head.substr(opt + 2, head.size() - opt - 3);
      target = nullptr;
    } else if (line.rfind("--- ", 0) == 0 && !cases.empty()) {
      RCase& c = cases.back();
      std::string what = line.substr(4);
      if (what.rfind("script ", 0) == 0) {
        c.scripts.emplace_back(what.substr(7), "");
        target = &c.scripts.back().second;
      } else if (what == "main") target = &c.main;
      else if (what == "out") target = &c.out;
      else if (what == "err") target = &c.err;
      else ADD_FAILURE() << path << ": unknown section " << what;
    } else if (target) {
      *target += line + "\n";
    }
  }
  for (RCase& c : cases) {
    c.out = Block(c.out);
    c.err = Block(c.err);
  }
  return cases;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string NormaliseBreaks(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Section text ends with the line break of its last line; the code keeps it out.
std::string Trimmed(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == '\n') --end;
  return s.substr(0, end);
}

struct RRun {
  std::string out, err;
  int code = -1;
};

// Runs one case with quillon-eval on the engine named (`compiled` or `tree`).
RRun RunCase(const RCase& c, const fs::path& work, const char* engine) {
  fs::path eval = fs::path(QUILLON_BINARY_DIR) / "quillon-eval";
  std::string command = std::string("QUILLON_CODE_ENGINE=") + engine + " " + eval.string() + " " + c.options;
  for (const auto& [name, text] : c.scripts) {
    fs::path p = work / (name + ".qls");
    std::ofstream(p, std::ios::binary) << Trimmed(text);
    command += " -s " + p.string();
  }
  fs::path mainpath = work / "main.qls";
  std::ofstream(mainpath, std::ios::binary) << Trimmed(c.main);
  fs::path outpath = work / "out.txt", errpath = work / "err.txt";
  command += " " + mainpath.string() + " >" + outpath.string() + " 2>" + errpath.string();
  int status = std::system(command.c_str());
  return {ReadFile(outpath), NormaliseBreaks(ReadFile(errpath)), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Every case on the compiled engine against its expectations, and on the tree
// walker (the reference) against the compiled engine: same output, same
// messages with the same places, same status.
TEST(ScriptCases, AllTablesOnBothEngines) {
  fs::path dir = fs::path(QUILLON_SOURCE_DIR) / "tests/script/cases";
  fs::path work = fs::temp_directory_path() / ("quillon-cases-" + std::to_string(getpid()));
  fs::create_directories(work);
  int count = 0;
  std::vector<fs::path> tables;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".txt") tables.push_back(e.path());
  std::sort(tables.begin(), tables.end());
  for (const fs::path& table : tables) {
    for (const RCase& c : LoadCases(table)) {
      ++count;
      std::string where = c.file + ": " + c.title;
      RRun compiled = RunCase(c, work, "compiled");
      EXPECT_EQ(compiled.out, c.out) << where;
      EXPECT_EQ(compiled.err, c.err) << where;
      EXPECT_EQ(compiled.code, c.err.empty() ? 0 : 1) << where;
      RRun tree = RunCase(c, work, "tree");
      EXPECT_EQ(tree.out, compiled.out) << where << " (tree walker)";
      EXPECT_EQ(tree.err, compiled.err) << where << " (tree walker)";
      EXPECT_EQ(tree.code, compiled.code) << where << " (tree walker)";
    }
  }
  fs::remove_all(work);
  EXPECT_GT(count, 0);
}

}  // namespace
