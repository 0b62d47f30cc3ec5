// The recording file: what the writer puts down reads back record for record,
// a file cut off anywhere (a killed run) reads up to its last whole chunk, and
// damaged bytes are refused instead of read as something else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runner/Run_Recording.h"

namespace {

// Reads the whole file into memory; a file that cannot be opened gives an empty vector, which the
// reader then refuses as foreign.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// ctest runs these tests as parallel processes: each names its files after
// itself so that one never reads what another is writing.
std::string Scratch(const char* name) {
  // The running test's own name keeps the scratch files of tests running in parallel apart.
  std::string own = testing::UnitTest::GetInstance()->current_test_info()->name();
  return (std::filesystem::path(testing::TempDir()) / (own + "_" + name)).string();
}

// Three frames: input at the first, nothing at the second, a value, two
// function results and a state at the third.
std::vector<uint8_t> Sample(bool close) {
  std::string path = Scratch("sample.qrec");
  CRecordWriter w;
  // The game id, block hash and interval given here are expected back as r_gameid, r_blockhash and
  // r_interval.
  EXPECT_TRUE(w.Open(path, 42, 0x1122334455667788ull, 30));
  // Each Point starts the next frame, so the records below belong to frame 1 and those after the
  // third Point to frame 3.
  w.Point();
  w.Add(ERecordTag::mouse, -5, 700);
  w.Add(ERecordTag::key_down, 65);
  w.Add(ERecordTag::char_typed, 0x416);
  w.Flush();
  w.Point();
  w.Flush();  // nothing: writes nothing
  w.Point();
  w.Add(ERecordTag::button_up, 3);
  // 1.5e9 + 0.25 is exactly representable as a double, so the reading test can compare it with ==
  // and catch any rounding in the stored bytes.
  w.AddValue(3, 1.5e9 + 0.25);
  w.AddResult(1, 0, false, -2.5, "");
  w.AddResult(2, 7, true, 0, "h\xc3\xa9llo");
  w.AddState(3, 0xfedcba9876543210ull);
  w.Flush();
  // Close appends an end record carrying the frame count and marks the recording complete; Abandon
  // leaves it without one, as a killed run would.
  if (close) w.Close(3);
  else w.Abandon();
  return ReadBytes(path);
}

TEST(Recording, WrittenRecordsReadBack) {
  std::vector<uint8_t> bytes = Sample(true);
  RRecording rec;
  std::string message;
  // The reader fills the message on failure, and it is printed with the assertion.
  ASSERT_EQ(RecordingRead(bytes.data(), bytes.size(), rec, message), ERecordingRead::ok) << message;
  EXPECT_EQ(rec.r_gameid, 42);
  EXPECT_EQ(rec.r_blockhash, 0x1122334455667788ull);
  EXPECT_EQ(rec.r_interval, 30u);
  EXPECT_TRUE(rec.r_complete);
  EXPECT_EQ(rec.r_frames, 3u);
  struct Want {
    uint64_t point;
    ERecordTag tag;
    int64_t a, b;
  };
  // Nine events in order: three from frame 1, five from frame 3, then the end record from
  // Close(3); frame 2 leaves nothing.
  const Want want[] = {
      {1, ERecordTag::mouse, -5, 700},     {1, ERecordTag::key_down, 65, 0}, {1, ERecordTag::char_typed, 0x416, 0},
      {3, ERecordTag::button_up, 3, 0},    {3, ERecordTag::value, 3, 0},     {3, ERecordTag::result, 1, 0},
      {3, ERecordTag::result, 2, 7},       {3, ERecordTag::state, 3, 0},     {3, ERecordTag::end, 3, 0},
  };
  ASSERT_EQ(rec.r_events.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(rec.r_events[i].e_point, want[i].point) << i;
    EXPECT_EQ(rec.r_events[i].e_tag, want[i].tag) << i;
    EXPECT_EQ(rec.r_events[i].e_a, want[i].a) << i;
    EXPECT_EQ(rec.r_events[i].e_b, want[i].b) << i;
  }
  EXPECT_EQ(rec.r_events[4].e_value, 1.5e9 + 0.25);
  EXPECT_FALSE(rec.r_events[5].e_string);
  EXPECT_EQ(rec.r_events[5].e_value, -2.5);
  EXPECT_TRUE(rec.r_events[6].e_string);
  EXPECT_EQ(rec.r_events[6].e_text, "h\xc3\xa9llo");
  EXPECT_EQ(rec.r_events[7].e_hash, 0xfedcba9876543210ull);
}

// A frame without input costs nothing in the file: only frames that add
// something write a chunk.
TEST(Recording, EmptyFramesWriteNothing) {
  std::string path = Scratch("empty.qrec");
  CRecordWriter w;
  ASSERT_TRUE(w.Open(path, 1, 2, 30));
  // Ten thousand frames that add nothing must not grow the file.
  for (int i = 0; i < 10000; ++i) {
    w.Point();
    w.Flush();
  }
  w.Add(ERecordTag::key_up, 9);
  w.Close(10000);
  std::vector<uint8_t> bytes = ReadBytes(path);
  // Only one chunk follows the header, holding the key_up and the end record, so the file stays
  // within 20 bytes of the header size.
  EXPECT_LT(bytes.size(), RECORDING_HEADER_SIZE + 20);
  RRecording rec;
  std::string message;
  ASSERT_EQ(RecordingRead(bytes.data(), bytes.size(), rec, message), ERecordingRead::ok);
  ASSERT_EQ(rec.r_events.size(), 2u);
  EXPECT_EQ(rec.r_events[0].e_point, 10000u);
}

// Cut anywhere after the header, the file reads as what its whole chunks hold.
TEST(Recording, CutOffFilesReadUpToTheirLastWholeChunk) {
  std::vector<uint8_t> full = Sample(false);
  // Every cut length from the bare header to the full file must read as ok, with the records of
  // the whole chunks only: 0 before the first chunk is whole, 3 after frame 1's chunk, 8 after
  // frame 3's; never 9, since Abandon wrote no end record.
  for (size_t n = RECORDING_HEADER_SIZE; n <= full.size(); ++n) {
    RRecording rec;
    std::string message;
    ASSERT_EQ(RecordingRead(full.data(), n, rec, message), ERecordingRead::ok) << n << " " << message;
    EXPECT_FALSE(rec.r_complete);
    // r_cutAt is where reading stopped, so it can never lie past the bytes given.
    EXPECT_LE(rec.r_cutAt, n);
    EXPECT_TRUE(rec.r_events.size() == 0 || rec.r_events.size() == 3 || rec.r_events.size() == 8) << n;
  }
  RRecording rec;
  std::string message;
  EXPECT_EQ(RecordingRead(full.data(), full.size(), rec, message), ERecordingRead::ok);
  EXPECT_EQ(rec.r_events.size(), 8u);
}

TEST(Recording, DamagedOrForeignBytesAreRefused) {
  std::vector<uint8_t> good = Sample(true);
  // A chunk whose checksum is right but whose records are not: rebuilt around the payload.
  auto chunk = [&](std::vector<uint8_t> payload) {
    // A chunk is built as the good header, the payload length in four little-endian bytes, the low
    // 32 bits of RecordingHash over the payload, then the payload, so only the records inside can
    // be at fault.
    std::vector<uint8_t> out(good.begin(), good.begin() + RECORDING_HEADER_SIZE);
    uint32_t n = static_cast<uint32_t>(payload.size());
    uint32_t check = static_cast<uint32_t>(RecordingHash(payload.data(), payload.size()));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(check >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
  };
  auto value = [](uint8_t kind, double v) {
    // A value record: tag 0x20, a kind byte, then the double's eight bytes in host order.
    std::vector<uint8_t> p = {0x20, kind};
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    p.insert(p.end(), raw, raw + 8);
    return p;
  };
  std::vector<uint8_t> flipped = good;
  // Going by the layout the chunk lambda builds, this is the second payload byte of the first
  // chunk, so its checksum no longer matches.
  flipped[RECORDING_HEADER_SIZE + 9] ^= 1;
  std::vector<uint8_t> newer = good;
  // Byte 4 of the header carries the version; one past the known version must be refused as
  // version, not as damage.
  newer[4] = RECORDING_VERSION + 1;
  std::vector<uint8_t> huge = good;
  // Byte 3 is the top byte of the little-endian chunk length, making it at least 0x7f000000.
  huge[RECORDING_HEADER_SIZE + 3] = 0x7f;  // a chunk length past the limit
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ERecordingRead result;
  };
  // Varint fields are seven bits a byte with the high bit for more, so 0x80 0x02 is a key code of
  // 256 and the eleven bytes of 0xff never end a 64-bit value.
  const Case cases[] = {
      {"empty", {}, ERecordingRead::foreign},
      {"other file", {'P', 'K', 3, 4, 0, 0, 0, 0}, ERecordingRead::foreign},
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 10), ERecordingRead::damaged},
      {"newer version", newer, ERecordingRead::version},
      {"flipped bit", flipped, ERecordingRead::damaged},
      {"chunk too long", huge, ERecordingRead::damaged},
      {"unknown record", chunk({0x55, 1}), ERecordingRead::damaged},
      {"key code out of range", chunk({0x10, 0x80, 0x02}), ERecordingRead::damaged},
      {"button 0", chunk({0x13, 0}), ERecordingRead::damaged},
      {"advance of 0", chunk({0x01, 0}), ERecordingRead::damaged},
      {"varint too long", chunk({0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}),
       ERecordingRead::damaged},
      {"record cut inside a chunk", chunk({0x20, 1, 0, 0}), ERecordingRead::damaged},
      {"unknown value kind", chunk(value(9, 1)), ERecordingRead::damaged},
      {"seed not a whole number", chunk(value(1, 0.5)), ERecordingRead::damaged},
      {"counter out of range", chunk(value(2, 1e12)), ERecordingRead::damaged},
      {"date not finite", chunk(value(3, std::nan(""))), ERecordingRead::damaged},
      {"state frames going back", chunk({0x30, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 4, 0, 0, 0, 0, 0, 0, 0, 0}),
       ERecordingRead::damaged},
      {"record after the end", chunk({0x7f, 1, 0x17}), ERecordingRead::damaged},
      {"unknown result kind", chunk({0x21, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ERecordingRead::damaged},
      {"unknown result type", chunk({0x21, 1, 0, 2, 0}), ERecordingRead::damaged},
      {"result text past the chunk", chunk({0x21, 2, 0, 1, 5, 'a', 'b'}), ERecordingRead::damaged},
      {"result text too long", chunk({0x21, 2, 0, 1, 0x81, 0x80, 0x10}), ERecordingRead::damaged},
  };
  for (const Case& c : cases) {
    RRecording rec;
    std::string message;
    // Every refusal must say why, so an empty message fails the case as well as a wrong result.
    EXPECT_EQ(RecordingRead(c.bytes.data(), c.bytes.size(), rec, message), c.result) << c.what;
    EXPECT_FALSE(message.empty()) << c.what;
  }
}

}  // namespace
