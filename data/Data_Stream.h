#pragma once
// The one binary stream of the system: an in-memory byte buffer with a position and
// the typed primitives every stored format is built from. All values little-endian.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/BM32_Bitmap.h"

// Reading more bytes than remain, or a byte count that cannot be right.
class EStreamRead : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Corrupt zlib data, or inflation beyond the allowed output size.
class EStreamDecompress : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A character pair of the hex text form that is not a hexadecimal number.
class EStreamConvert : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Caps the total output of every compressed stream inflated on this thread while it
// lives, so hostile data cannot make the reader allocate without bound. Without an
// active budget each single inflation is capped by DefaultLimit(). Readers also charge
// it for in-memory structures much larger than their stored form (action lists), so a
// small stored pattern repeated a million times cannot multiply its size in memory.
class CInflateBudget {
 public:
  explicit CInflateBudget(uint64_t limit);
  ~CInflateBudget();
  CInflateBudget(const CInflateBudget&) = delete;
  CInflateBudget& operator=(const CInflateBudget&) = delete;

  static uint64_t DefaultLimit() { return uint64_t(1) << 30; }
  // Takes n more output bytes; throws EStreamDecompress when over the limit.
  static void Take(uint64_t& local_used, uint64_t n);
  // Charges memory about to be allocated to the active budget, if there is one.
  static void ChargeMemory(uint64_t n);
  // Bytes that may still be taken.
  static uint64_t Allowance(uint64_t local_used);

 private:
  uint64_t b_limit;
  uint64_t b_used = 0;
  CInflateBudget* b_outer;
};

class CStream {
 public:
  std::vector<uint8_t> s_data;
  size_t s_pos = 0;

  CStream() = default;
  explicit CStream(std::vector<uint8_t> bytes) : s_data(std::move(bytes)) {}
  CStream(const uint8_t* bytes, size_t n) : s_data(bytes, bytes + n) {}

  size_t Size() const { return s_data.size(); }
  size_t Position() const { return s_pos; }
  void SetPosition(size_t pos) { s_pos = pos < s_data.size() ? pos : s_data.size(); }
  size_t Remaining() const { return s_data.size() - s_pos; }
  bool AtEnd() const { return s_pos >= s_data.size(); }
  void Clear() { s_data.clear(); s_pos = 0; }
  bool operator==(const CStream& o) const { return s_data == o.s_data; }

  void ReadBytes(void* dest, size_t n);
  void WriteBytes(const void* src, size_t n);

  int32_t ReadInteger();
  void WriteInteger(int32_t value);
  double ReadReal();
  void WriteReal(double value);
  bool ReadBoolean();
  void WriteBoolean(bool value);
  std::u16string ReadString();
  void WriteString(std::u16string_view text);
  CStream ReadStream();
  void WriteStream(const CStream& stream);
  CStream ReadStreamC();
  void WriteStreamC(const CStream& stream);
  std::optional<TBitmap32> ReadBitmap();
  void WriteBitmap(const TBitmap32* bitmap);
  void WriteBitmap(const std::optional<TBitmap32>& bitmap) { WriteBitmap(bitmap ? &*bitmap : nullptr); }

  std::u16string ConvertToString() const;
  void ConvertFromString(std::u16string_view text);

  // An element count followed by elements of at least min_item_bytes each: a negative
  // count reads as 0; a count that cannot fit in the remaining bytes is a read error,
  // raised before anything is allocated for it.
  int32_t ReadCount(size_t min_item_bytes);
  // A byte count of a String or Stream: negative or beyond the end is a read error.
  size_t ReadByteCount();
};

// zlib format at the default level, and its inverse (bounded by the inflate budget).
std::vector<uint8_t> DeflateBytes(const uint8_t* data, size_t n);
std::vector<uint8_t> InflateBytes(const uint8_t* data, size_t n);
