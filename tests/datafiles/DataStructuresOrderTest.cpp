// The fast indexes of maps and priority queues must answer exactly as the
// plain scans over sorted and unsorted arrays did, including where the
// comparison's tolerance makes "equal" intransitive.
#include <gtest/gtest.h>

#include <random>

#include "data/Data_Text.h"
#include "datafiles/Data_Structures.h"

namespace {

// Restores the default precision when the test ends, so the random precisions set during a test do
// not carry over into later tests.
struct PrecisionGuard {
  ~PrecisionGuard() { DSSetPrecision(0.00000001); }
};

// Priorities and keys from a small pool, so that exact ties, ties within the
// tolerance, chains of near values, strings and non-finite reals all occur.
RValue PoolValue(std::mt19937& rng) {
  // Under a tolerance of 1e-8, the values 1 - 0.6e-8, 1, 1 + 0.6e-8 and 1 + 1.2e-8 form a chain in
  // which each value equals its neighbour but 1 and 1 + 1.2e-8 do not equal each other. Under
  // precision 0.5, the values 2.0, 2.4, 2.8 and 3.2 chain the same way.
  static const double reals[] = {0.0, -0.0, 1.0, 1.0 + 0.6e-8, 1.0 + 1.2e-8, 1.0 - 0.6e-8, 2.0, 2.4, 2.8,
                                 3.2, -5.0, 1e300, 1e-300, 7.0, 7.0 + 1e-12};
  // Texts that differ only after their first 8 characters, or by a final
  // character 0, as well as short ones.
  static const std::u16string texts[] = {u"", u"a", u"ab", u"b", u"key10", u"key2", u"prefix12", u"prefix123",
                                         u"prefix12b", u"prefix12a", std::u16string(u"a\0", 2),
                                         std::u16string(u"prefix12\0", 9)};
  // Of every 100 picks, 60 take a pooled real, 25 a text, 10 a multiple of 0.5 from 0 to 3 and 5 a
  // non-finite real.
  int pick = std::uniform_int_distribution<int>(0, 99)(rng);
  if (pick < 60) return RValue(reals[pick % std::size(reals)]);
  if (pick < 85) return RValue(texts[pick % std::size(texts)]);
  if (pick < 95) return RValue(static_cast<double>(pick % 7) * 0.5);
  static const double odd[] = {INFINITY, -INFINITY, NAN};
  return RValue(odd[pick % 3]);
}

void SetRandomPrecision(std::mt19937& rng) {
  // Includes 0.0 for exact comparison, and 1.0, which is wide enough to merge many of the pooled
  // reals.
  static const double precisions[] = {0.00000001, 0.0, 0.5, 1.0, 1e-13};
  DSSetPrecision(precisions[std::uniform_int_distribution<int>(0, 4)(rng)]);
}

// The priority queue as it was: unsorted arrays and a scan for each extreme.
struct RScanPriority {
  std::vector<RValue> val, pri;
  // The best index is replaced only when a priority compares strictly in the wanted direction; an
  // equal one keeps the earlier index. With intransitive ties, the answer therefore depends on
  // array order.
  int Extreme(int direction) const {
    if (val.empty()) return -1;
    int best = 0;
    for (int k = 1; k < static_cast<int>(pri.size()); ++k)
      if (ValueCompare(pri[k], pri[best]) == direction) best = k;
    return best;
  }
  // Removal moves the last entry into the hole, so the array order after removals is part of what
  // the fast queue must reproduce.
  void RemoveAt(int k) {
    val[k] = val.back();
    pri[k] = pri.back();
    val.pop_back();
    pri.pop_back();
  }
  int Find(const RValue& v) const {
    for (int k = 0; k < static_cast<int>(val.size()); ++k)
      if (ValueCompare(val[k], v) == 0) return k;
    return -1;
  }
};

void ExpectSame(const RValue& a, const RValue& b) {
  ASSERT_EQ(a.Kind(), b.Kind());
  if (a.IsReal()) {
    // NaN never equals itself, so two NaNs are treated as the same here; == also treats 0.0 and
    // -0.0 as the same.
    ASSERT_TRUE(a.val == b.val || (std::isnan(a.val) && std::isnan(b.val)));
  } else {
    ASSERT_EQ(a.Text(), b.Text());
  }
}

}  // namespace

TEST(DataStructuresOrder, PriorityExtremesMatchTheScan) {
  PrecisionGuard guard;
  std::mt19937 rng(20260613);
  for (int round = 0; round < 60; ++round) {
    CDS_Priority p;
    RScanPriority ref;
    for (int step = 0; step < 400; ++step) {
      int op = std::uniform_int_distribution<int>(0, 19)(rng);
      if (op < 8) {
        RValue v(static_cast<double>(step)), pri = PoolValue(rng);
        p.Add(v, pri);
        ref.val.push_back(v);
        ref.pri.push_back(pri);
      } else if (op < 14) {
        // An odd op asks for the maximum and an even op for the minimum, and ops 12 and 13 also
        // remove the result. An empty queue must give the default RValue.
        int direction = op % 2 ? 1 : -1;
        int expected = ref.Extreme(direction);
        RValue want = expected >= 0 ? ref.val[expected] : RValue();
        bool remove = op >= 12;
        RValue got = direction < 0 ? (remove ? p.DeleteMin() : p.FindMin()) : (remove ? p.DeleteMax() : p.FindMax());
        ExpectSame(got, want);
        if (remove && expected >= 0) ref.RemoveAt(expected);
      } else if (op < 16) {
        // The value may name an entry that was removed or never added, in which case neither side
        // changes.
        RValue v(static_cast<double>(std::uniform_int_distribution<int>(0, step)(rng))), pri = PoolValue(rng);
        p.ChangePriority(v, pri);
        if (int k = ref.Find(v); k >= 0) ref.pri[k] = pri;
      } else if (op < 17) {
        RValue v(static_cast<double>(std::uniform_int_distribution<int>(0, step)(rng)));
        p.DeleteValue(v);
        if (int k = ref.Find(v); k >= 0) ref.RemoveAt(k);
      } else if (op < 18) {
        SetRandomPrecision(rng);
      } else if (op < 19) {
        CDS_Priority copy;
        // A write-and-read round trip must yield a queue that goes on behaving identically.
        ASSERT_TRUE(DSRead(copy, DSWrite(p)));
        p = copy;
      } else if (std::uniform_int_distribution<int>(0, 30)(rng) == 0) {
        p.Clear();
        ref = {};
      }
      ASSERT_EQ(p.Size(), static_cast<int>(ref.val.size()));
    }
    // The arrays must match entry by entry, not just in size, so storage order is part of what is
    // compared.
    for (int k = 0; k < p.Size(); ++k) {
      ExpectSame(p.i_val[k], ref.val[k]);
      ExpectSame(p.i_priority[k], ref.pri[k]);
    }
  }
}

namespace {

// The map as it was: one sorted array, searched by halving down to 8 keys.
struct RArrayMap {
  std::vector<RValue> key, val;
  // Halves until at most 8 keys remain, then scans, returning the first index whose key compares
  // at least k. With intransitive equality the result depends on exactly these probe points, which
  // the map must match.
  int Lower(const RValue& k) const {
    int low = 0, high = static_cast<int>(key.size());
    while (high - low > 8) {
      int mid = (low + high) / 2;
      if (ValueCompare(key[mid], k) < 0) low = mid + 1;
      else high = mid;
    }
    for (int i = low; i < high; ++i)
      if (ValueCompare(key[i], k) >= 0) return i;
    return high;
  }
  // Mirrors Lower: returns the last index whose key compares at most k, or low - 1 when there is
  // none.
  int Upper(const RValue& k) const {
    int low = 0, high = static_cast<int>(key.size());
    while (high - low > 8) {
      int mid = (low + high) / 2;
      if (ValueCompare(key[mid], k) <= 0) low = mid + 1;
      else high = mid;
    }
    for (int i = high - 1; i >= low; --i)
      if (ValueCompare(key[i], k) <= 0) return i;
    return low - 1;
  }
  int Find(const RValue& k) const {
    int at = Lower(k);
    return at < static_cast<int>(key.size()) && ValueCompare(key[at], k) == 0 ? at : -1;
  }
  int Size() const { return static_cast<int>(key.size()); }
};

}  // namespace

TEST(DataStructuresOrder, MapMatchesTheSortedArray) {
  PrecisionGuard guard;
  std::mt19937 rng(7130626);
  for (int round = 0; round < 12; ++round) {
    CDS_Map m;
    RArrayMap ref;
    // Some rounds grow far beyond one storage block before anything is removed.
    int steps = round % 3 == 0 ? 3000 : 600;
    // Worked example: with addShare 12, ops 0 to 11 add and op 12 alone looks up; with 7, ops 0 to
    // 6 add and ops 7 to 12 look up.
    int addShare = round % 3 == 0 ? 12 : 7;
    for (int step = 0; step < steps; ++step) {
      RValue k = PoolValue(rng);
      int op = std::uniform_int_distribution<int>(0, 19)(rng);
      if (op < addShare) {
        RValue v(static_cast<double>(step));
        m.Add(k, v);
        // Inserting after the last equal key keeps duplicates in insertion order.
        int at = ref.Upper(k) + 1;
        ref.key.insert(ref.key.begin() + at, k);
        ref.val.insert(ref.val.begin() + at, v);
      } else if (op < 13) {
        int at = ref.Find(k);
        ExpectSame(m.FindValue(k), at >= 0 ? ref.val[at] : RValue());
        ASSERT_EQ(m.Exists(k), at >= 0);
      } else if (op < 14) {
        int at = ref.Lower(k);
        // The previous key is the one before the first key not below k; the next key is the one
        // after the last key not above k.
        RValue want = at >= ref.Size() ? (ref.Size() > 0 ? ref.key.back() : RValue()) : (at > 0 ? ref.key[at - 1] : RValue());
        ExpectSame(m.FindPrevious(k), want);
        int next = ref.Upper(k) + 1;
        ExpectSame(m.FindNext(k), next < ref.Size() ? ref.key[next] : RValue());
      } else if (op < 15) {
        RValue v(U16("r"));
        m.Replace(k, v);
        // Only the first matching key, as Find locates it, gets the new value.
        if (int at = ref.Find(k); at >= 0) ref.val[at] = v;
      } else if (op < 18) {
        m.Delete(k);
        if (int at = ref.Find(k); at >= 0) {
          ref.key.erase(ref.key.begin() + at);
          ref.val.erase(ref.val.begin() + at);
        }
      } else if (op < 19) {
        SetRandomPrecision(rng);
      } else {
        CDS_Map copy;
        ASSERT_TRUE(DSRead(copy, DSWrite(m)));
        // The copy must also write identical bytes, not just answer the same queries.
        ASSERT_EQ(DSWrite(copy), DSWrite(m));
        m = copy;
      }
      ASSERT_EQ(m.Size(), ref.Size());
    }
    ExpectSame(m.FindFirst(), ref.Size() ? ref.key.front() : RValue());
    ExpectSame(m.FindLast(), ref.Size() ? ref.key.back() : RValue());
    for (int k = 0; k < m.Size(); ++k) {
      ExpectSame(m.Key(k), ref.key[k]);
      ExpectSame(m.Value(k), ref.val[k]);
    }
  }
}

TEST(DataStructuresOrder, ListSortMatchesTheInsertionSort) {
  PrecisionGuard guard;
  std::mt19937 rng(1306);
  for (int round = 0; round < 400; ++round) {
    SetRandomPrecision(rng);
    CDS_List list;
    int size = std::uniform_int_distribution<int>(0, 60)(rng);
    bool exactOnly = round % 2 == 0;  // half the lists avoid the near-equal values
    for (int k = 0; k < size; ++k) {
      RValue v = PoolValue(rng);
      // Floors finite reals and turns non-finite ones into 3.0, leaving only whole numbers.
      if (exactOnly && v.IsReal()) v = RValue(std::floor(std::isfinite(v.val) ? v.val : 3.0));
      if (v.IsReal()) {
        // Tell equal reals apart by the text each one keeps beside its value.
        double real = v.val;
        // Each real gets its index as text and then its real value back, so equal reals stay
        // distinguishable and SharesText shows which element ended up where.
        v = RValue(U16(std::to_string(k)));
        v.SetReal(real);
      }
      list.Add(v);
    }
    // The copy sorted by the plain insertion sort serves as the reference.
    CDS_List reference = list;
    bool ascending = round % 4 < 2;
    list.Sort(ascending);
    reference.InsertionSort(ascending);
    for (int k = 0; k < size; ++k) {
      ExpectSame(list.i_val[k], reference.i_val[k]);
      // Sort must place tied elements exactly where the insertion sort does, not merely produce an
      // equivalent order.
      ASSERT_TRUE(list.i_val[k].SharesText(reference.i_val[k]));
    }
  }
}
