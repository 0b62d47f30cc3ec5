#pragma once
// Temporary folders and file helpers for the builder tests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

// A fresh folder removed with everything in it when the test ends.
class CTempDir {
 public:
  CTempDir() {
    static int counter = 0;
    t_path = fs::temp_directory_path() / ("quillon-pack-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(t_path);
    fs::create_directories(t_path);
  }
  ~CTempDir() {
    std::error_code ec;
    fs::remove_all(t_path, ec);
  }
  const fs::path& Path() const { return t_path; }

 private:
  fs::path t_path;
};

inline void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
