// The text forms of the data structures: the structure written to a binary
// stream, then the stream as hexadecimal digit pairs.
#include "data/Data_Stream.h"
#include "datafiles/Data_Structures.h"

namespace {

enum : int32_t { KIND_STACK = 101, KIND_QUEUE = 201, KIND_LIST = 301, KIND_MAP = 401, KIND_PRIORITY = 501,
                 KIND_GRID = 601 };

// Smallest stored size of one value: kind, real and an empty string.
constexpr size_t kMinValueBytes = 4 + 8 + 4;

void WriteValue(CStream& out, const RValue& v) {
  // Only the selected field of a value carries meaning; the other is stored empty.
  out.WriteInteger(v.Kind());
  out.WriteReal(v.IsReal() ? v.val : 0.0);
  out.WriteString(v.IsString() ? std::u16string_view(v.Text()) : std::u16string_view());
}

void WriteValues(CStream& out, const RValues& values, int count) {
  for (int k = 0; k < count; ++k) WriteValue(out, values[k]);
}

RValue ReadValue(CStream& in) {
  int32_t kind = in.ReadInteger();
  double real = in.ReadReal();
  std::u16string text = in.ReadString();
  return kind == VALUE_STRING ? RValue(std::move(text)) : RValue(real);
}

RValues ReadValues(CStream& in, int count) {
  RValues values(count);
  for (auto& v : values) v = ReadValue(in);
  return values;
}

// The stream of a text form, positioned after its kind; nullopt when the text
// is no hexadecimal text or of another kind.
std::optional<CStream> Open(const std::u16string& text, int32_t kind) {
  CStream in;
  try {
    in.ConvertFromString(text);
    if (in.ReadInteger() != kind) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return in;
}

// Stores the counted values with the array grown in steps of 16, as they grow.
RValues WithSpare(RValues values) {
  values.resize((values.size() + 15) / 16 * 16);
  return values;
}

// Reads the whole structure into a new one first, so a text that ends early
// or announces impossible counts leaves the structure as it was.
template <class T, class F>
bool ReadInto(T& target, const std::u16string& text, int32_t kind, F&& read) {
  auto in = Open(text, kind);
  if (!in) return false;
  T fresh;
  try {
    if (!read(*in, fresh)) return false;
  } catch (const std::exception&) {
    return false;
  }
  target = std::move(fresh);
  return true;
}

}  // namespace

std::u16string DSWrite(const CDS_Stack& s) {
  CStream out;
  out.WriteInteger(KIND_STACK);
  out.WriteInteger(s.i_numb);
  WriteValues(out, s.i_val, s.i_numb);
  return out.ConvertToString();
}

std::u16string DSWrite(const CDS_Queue& s) {
  CStream out;
  out.WriteInteger(KIND_QUEUE);
  out.WriteInteger(s.i_first);
  out.WriteInteger(s.i_last);
  out.WriteInteger(static_cast<int32_t>(s.i_val.size()));
  WriteValues(out, s.i_val, static_cast<int>(s.i_val.size()));
  return out.ConvertToString();
}

std::u16string DSWrite(const CDS_List& s) {
  CStream out;
  out.WriteInteger(KIND_LIST);
  out.WriteInteger(s.i_numb);
  WriteValues(out, s.i_val, s.i_numb);
  return out.ConvertToString();
}

std::u16string DSWrite(const CDS_Map& s) {
  CStream out;
  out.WriteInteger(KIND_MAP);
  out.WriteInteger(s.i_numb);
  for (int k = 0; k < s.i_numb; ++k) WriteValue(out, s.Key(k));
  for (int k = 0; k < s.i_numb; ++k) WriteValue(out, s.Value(k));
  return out.ConvertToString();
}

std::u16string DSWrite(const CDS_Priority& s) {
  CStream out;
  out.WriteInteger(KIND_PRIORITY);
  out.WriteInteger(s.i_numb);
  WriteValues(out, s.i_priority, s.i_numb);
  WriteValues(out, s.i_val, s.i_numb);
  return out.ConvertToString();
}

std::u16string DSWrite(const CDS_Grid& s) {
  CStream out;
  out.WriteInteger(KIND_GRID);
  out.WriteInteger(s.i_w);
  out.WriteInteger(s.i_h);
  WriteValues(out, s.i_val, static_cast<int>(s.i_val.size()));
  return out.ConvertToString();
}

bool DSRead(CDS_Stack& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_STACK, [](CStream& in, CDS_Stack& fresh) {
    fresh.i_numb = in.ReadCount(kMinValueBytes);
    fresh.i_val = WithSpare(ReadValues(in, fresh.i_numb));
    return true;
  });
}

bool DSRead(CDS_Queue& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_QUEUE, [](CStream& in, CDS_Queue& fresh) {
    fresh.i_first = in.ReadInteger();
    fresh.i_last = in.ReadInteger();
    fresh.i_val = ReadValues(in, in.ReadCount(kMinValueBytes));
    // Positions outside the array would make later reads run off it.
    int capacity = static_cast<int>(fresh.i_val.size());
    return fresh.i_last >= 0 && fresh.i_last <= fresh.i_first && fresh.i_first <= capacity;
  });
}

bool DSRead(CDS_List& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_LIST, [](CStream& in, CDS_List& fresh) {
    fresh.i_numb = in.ReadCount(kMinValueBytes);
    fresh.i_val = WithSpare(ReadValues(in, fresh.i_numb));
    return true;
  });
}

bool DSRead(CDS_Map& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_MAP, [](CStream& in, CDS_Map& fresh) {
    int count = in.ReadCount(2 * kMinValueBytes);
    RValues keys = ReadValues(in, count);
    fresh.Assign(keys, ReadValues(in, count));
    return true;
  });
}

bool DSRead(CDS_Priority& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_PRIORITY, [](CStream& in, CDS_Priority& fresh) {
    fresh.i_numb = in.ReadCount(2 * kMinValueBytes);
    fresh.i_priority = WithSpare(ReadValues(in, fresh.i_numb));
    fresh.i_val = WithSpare(ReadValues(in, fresh.i_numb));
    fresh.RebuildOrder();
    return true;
  });
}

bool DSRead(CDS_Grid& s, const std::u16string& text) {
  return ReadInto(s, text, KIND_GRID, [](CStream& in, CDS_Grid& fresh) {
    int32_t w = in.ReadInteger(), h = in.ReadInteger();
    if (w < 0 || h < 0) return false;
    int64_t cells = static_cast<int64_t>(w) * h;
    // Checked against the bytes left before anything is allocated.
    if (cells > CDS_Grid::kMaxCells || static_cast<uint64_t>(cells) > in.Remaining() / kMinValueBytes) return false;
    fresh.i_w = w;
    fresh.i_h = h;
    fresh.i_val = ReadValues(in, static_cast<int>(cells));
    return true;
  });
}
