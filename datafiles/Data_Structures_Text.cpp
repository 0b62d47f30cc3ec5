// The text forms of the data structures: the stored bytes (little-endian
// integers and reals, strings as a count and one byte per character) written
// as upper-case hexadecimal digit pairs.
#include <cstring>

#include "data/Data_Text.h"
#include "datafiles/Data_Structures.h"

namespace {

enum : int32_t { KIND_STACK = 101, KIND_QUEUE = 201, KIND_LIST = 301, KIND_MAP = 401, KIND_PRIORITY = 501,
                 KIND_GRID = 601 };

// Smallest stored size of one value: kind, real and an empty string.
constexpr size_t kMinValueBytes = 4 + 8 + 4;

class RByteWriter {
 public:
  void Integer(int32_t v) { Raw(&v, 4); }
  void Real(double v) { Raw(&v, 8); }
  void String(const std::u16string& s) {
    Integer(static_cast<int32_t>(s.size()));
    w_bytes += Utf16ToLatin1(s);
  }
  void Value(const RValue& v) {
    // Only the selected field of a value carries meaning; the other is stored empty.
    Integer(v.kind);
    Real(v.IsReal() ? v.val : 0.0);
    String(v.IsString() ? v.Text() : std::u16string());
  }
  void Values(const RValues& values, int count) {
    for (int k = 0; k < count; ++k) Value(values[k]);
  }
  std::u16string Hex() const {
    static const char digits[] = "0123456789ABCDEF";
    std::u16string out;
    out.reserve(w_bytes.size() * 2);
    for (unsigned char b : w_bytes) {
      out += static_cast<char16_t>(digits[b >> 4]);
      out += static_cast<char16_t>(digits[b & 15]);
    }
    return out;
  }

 private:
  // The stored form is little-endian, which is also this machine's order.
  void Raw(const void* p, size_t n) { w_bytes.append(static_cast<const char*>(p), n); }
  std::string w_bytes;
};

class RByteReader {
 public:
  // Fails on any character that is not a hexadecimal digit; a final odd digit is ignored.
  bool FromHex(const std::u16string& text) {
    r_bytes.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      int hi = Digit(text[i]), lo = Digit(text[i + 1]);
      if (hi < 0 || lo < 0) return false;
      r_bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
  }
  bool Integer(int32_t& v) { return Raw(&v, 4); }
  bool Real(double& v) { return Raw(&v, 8); }
  bool String(std::u16string& s) {
    int32_t n;
    if (!Integer(n) || n < 0 || static_cast<size_t>(n) > Left()) return false;
    s = Latin1ToUtf16(std::string_view(r_bytes).substr(r_pos, n));
    r_pos += n;
    return true;
  }
  bool Value(RValue& v) {
    int32_t kind;
    double real;
    std::u16string text;
    if (!Integer(kind) || !Real(real) || !String(text)) return false;
    if (kind == VALUE_STRING) v.SetString(std::move(text));
    else v.SetReal(real);
    return true;
  }
  // A count of values that the remaining bytes can hold.
  bool Count(int32_t& n, size_t perItem = kMinValueBytes) { return Integer(n) && Fits(n, perItem); }
  // Whether the remaining bytes can hold n items, checked before any allocation.
  bool Fits(int64_t n, size_t perItem = kMinValueBytes) const {
    return n >= 0 && static_cast<uint64_t>(n) <= Left() / perItem;
  }
  bool Values(RValues& values, int count) {
    values.assign(count, RValue());
    for (auto& v : values)
      if (!Value(v)) return false;
    return true;
  }

 private:
  static int Digit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  }
  size_t Left() const { return r_bytes.size() - r_pos; }
  bool Raw(void* p, size_t n) {
    if (Left() < n) return false;
    std::memcpy(p, r_bytes.data() + r_pos, n);
    r_pos += n;
    return true;
  }
  std::string r_bytes;
  size_t r_pos = 0;
};

// Reads the header of a text form; false unless it is of the expected kind.
bool Open(RByteReader& in, const std::u16string& text, int32_t kind) {
  int32_t found;
  return in.FromHex(text) && in.Integer(found) && found == kind;
}

// Stores the counted values with the array grown in steps of 16, as they grow.
RValues WithSpare(RValues values) {
  values.resize((values.size() + 15) / 16 * 16);
  return values;
}

}  // namespace

std::u16string DSWrite(const CDS_Stack& s) {
  RByteWriter out;
  out.Integer(KIND_STACK);
  out.Integer(s.i_numb);
  out.Values(s.i_val, s.i_numb);
  return out.Hex();
}

std::u16string DSWrite(const CDS_Queue& s) {
  RByteWriter out;
  out.Integer(KIND_QUEUE);
  out.Integer(s.i_first);
  out.Integer(s.i_last);
  out.Integer(static_cast<int32_t>(s.i_val.size()));
  out.Values(s.i_val, static_cast<int>(s.i_val.size()));
  return out.Hex();
}

std::u16string DSWrite(const CDS_List& s) {
  RByteWriter out;
  out.Integer(KIND_LIST);
  out.Integer(s.i_numb);
  out.Values(s.i_val, s.i_numb);
  return out.Hex();
}

std::u16string DSWrite(const CDS_Map& s) {
  RByteWriter out;
  out.Integer(KIND_MAP);
  out.Integer(s.i_numb);
  out.Values(s.i_key, s.i_numb);
  out.Values(s.i_val, s.i_numb);
  return out.Hex();
}

std::u16string DSWrite(const CDS_Priority& s) {
  RByteWriter out;
  out.Integer(KIND_PRIORITY);
  out.Integer(s.i_numb);
  out.Values(s.i_priority, s.i_numb);
  out.Values(s.i_val, s.i_numb);
  return out.Hex();
}

std::u16string DSWrite(const CDS_Grid& s) {
  RByteWriter out;
  out.Integer(KIND_GRID);
  out.Integer(s.i_w);
  out.Integer(s.i_h);
  out.Values(s.i_val, static_cast<int>(s.i_val.size()));
  return out.Hex();
}

bool DSRead(CDS_Stack& s, const std::u16string& text) {
  RByteReader in;
  int32_t n;
  RValues values;
  if (!Open(in, text, KIND_STACK) || !in.Count(n) || !in.Values(values, n)) return false;
  s.i_numb = n;
  s.i_val = WithSpare(std::move(values));
  return true;
}

bool DSRead(CDS_Queue& s, const std::u16string& text) {
  RByteReader in;
  int32_t first, last, capacity;
  RValues values;
  if (!Open(in, text, KIND_QUEUE) || !in.Integer(first) || !in.Integer(last) || !in.Count(capacity) ||
      !in.Values(values, capacity))
    return false;
  // Positions outside the array would make later reads run off it.
  if (last < 0 || last > first || first > capacity) return false;
  s.i_first = first;
  s.i_last = last;
  s.i_val = std::move(values);
  return true;
}

bool DSRead(CDS_List& s, const std::u16string& text) {
  RByteReader in;
  int32_t n;
  RValues values;
  if (!Open(in, text, KIND_LIST) || !in.Count(n) || !in.Values(values, n)) return false;
  s.i_numb = n;
  s.i_val = WithSpare(std::move(values));
  return true;
}

bool DSRead(CDS_Map& s, const std::u16string& text) {
  RByteReader in;
  int32_t n;
  RValues keys, values;
  if (!Open(in, text, KIND_MAP) || !in.Count(n, 2 * kMinValueBytes) || !in.Values(keys, n) ||
      !in.Values(values, n))
    return false;
  s.i_numb = n;
  s.i_key = WithSpare(std::move(keys));
  s.i_val = WithSpare(std::move(values));
  return true;
}

bool DSRead(CDS_Priority& s, const std::u16string& text) {
  RByteReader in;
  int32_t n;
  RValues priorities, values;
  if (!Open(in, text, KIND_PRIORITY) || !in.Count(n, 2 * kMinValueBytes) || !in.Values(priorities, n) ||
      !in.Values(values, n))
    return false;
  s.i_numb = n;
  s.i_priority = WithSpare(std::move(priorities));
  s.i_val = WithSpare(std::move(values));
  return true;
}

bool DSRead(CDS_Grid& s, const std::u16string& text) {
  RByteReader in;
  int32_t w, h;
  if (!Open(in, text, KIND_GRID) || !in.Integer(w) || !in.Integer(h) || w < 0 || h < 0) return false;
  int64_t cells = static_cast<int64_t>(w) * h;
  if (cells > CDS_Grid::kMaxCells) return false;
  RValues values;
  if (!in.Fits(cells) || !in.Values(values, static_cast<int>(cells))) return false;
  s.i_w = w;
  s.i_h = h;
  s.i_val = std::move(values);
  return true;
}
