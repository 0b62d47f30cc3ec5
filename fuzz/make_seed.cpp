// Writes first inputs for the fuzzers: a complete game data block from the test
// fixture game (seeds/), and one input per record kind (seeds-records/).
#include <cstdio>
#include <string>

#include "tests/data/Game_Fixture.h"

namespace {

// Returns false if the file cannot be opened or closing it reports an error; a short write from
// fwrite is not checked on its own.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

template <class T>
bool WriteRecord(const std::string& dir, int kind, const T& record) {
  CStream s;
  // The record starts with the first in-memory byte of `kind`, which is its value on little-endian
  // hosts, so the fuzzer's `% 14` switch sends it to the matching reader.
  s.WriteBytes(&kind, 1);
  record.SaveToStream(s);
  return WriteBytes(dir + "/record-" + std::to_string(kind) + ".bin", s.s_data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seed BLOCK_DIR RECORD_DIR\n");
    return 2;
  }
  CGameData g = MakeFixtureGame();
  std::string rec = argv[2];
  // `ok` is put after each call in `&&`, so every file is still attempted after an earlier write
  // fails.
  bool ok = WriteBytes(std::string(argv[1]) + "/fixture.bin", WriteGame(g));
  // The kind numbers follow the case numbers of the record switch in fuzz_records, from 0 for a
  // sound to 11 for an extension package.
  ok = WriteRecord(rec, 0, *g.g_sounds.Get(0)) && ok;
  ok = WriteRecord(rec, 1, *g.g_sprites.Get(0)) && ok;
  ok = WriteRecord(rec, 2, *g.g_backgrounds.Get(0)) && ok;
  ok = WriteRecord(rec, 3, *g.g_paths.Get(0)) && ok;
  ok = WriteRecord(rec, 5, *g.g_fonts.Get(0)) && ok;
  ok = WriteRecord(rec, 6, *g.g_timelines.Get(0)) && ok;
  ok = WriteRecord(rec, 8, *g.g_objects.Get(0)) && ok;
  ok = WriteRecord(rec, 9, *g.g_rooms.Get(0)) && ok;
  ok = WriteRecord(rec, 10, g.g_datafiles[0]) && ok;
  ok = WriteRecord(rec, 11, g.g_extensions[0]) && ok;
  CStream content;
  // The byte 0x0d is 13, which the `% 14` switches send to their default branch, ReadContent.
  content.WriteBytes("\x0d", 1);
  g.WriteContent(content);
  ok = WriteBytes(rec + "/content.bin", content.s_data) && ok;
  // Exits with 0 only when every file was written, and with 2 for wrong arguments.
  return ok ? 0 : 1;
}
