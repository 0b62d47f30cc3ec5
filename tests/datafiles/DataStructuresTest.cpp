/*
 * Exercises the script data structures two ways: through Call, where each kind keeps its own table
 * of indices, and by using the stack, queue, list, map, priority and grid classes directly. The
 * tests cover ordering rules, the shared comparison precision, grid region and disk operations,
 * and the hex text that DSWrite produces and DSRead reads back. Reported messages pile up in
 * shared state until TakeMessages drains them, so each check drains right after its own call.
 * PrecisionGuard puts the global precision back even when an assertion leaves a test early.
 */
#include <gtest/gtest.h>

#include "datafiles/Data_Structures.h"
#include "tests/script_functions/Call.h"

namespace {
// Keeps only the real part of the result, for functions that return an index, a size or a number.
double Num(const char* name, std::initializer_list<RValue> args) { return Call(name, args).val; }

// The result is discarded; the check is that exactly one message was reported, and that it is the
// missing-index error. Draining the messages here also keeps them out of any later check.
void ExpectMissing(const char* name, std::initializer_list<RValue> args) {
  RValue r = Call(name, args);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u) << name;
  EXPECT_NE(messages[0].find("Data structure with index does not exist."), std::string::npos);
}

// Restores the precision of 0.00000001 on scope exit. Other tests depend on that value, for
// example to treat 1.0 and 1.000000001 as equal when sorting.
struct PrecisionGuard {
  ~PrecisionGuard() { DSSetPrecision(0.00000001); }
};
}  // namespace

// Stacks and lists number independently. After s0 is destroyed, every use of its index, or of an
// index never handed out, reports the missing-structure message.
TEST(DataStructures, IndicesAreReusedPerKind) {
  double s0 = Num("ds_stack_create", {});
  double s1 = Num("ds_stack_create", {});
  double l0 = Num("ds_list_create", {});
  EXPECT_EQ(s1, s0 + 1);
  EXPECT_EQ(l0, 0);  // another kind's table is independent
  Call("ds_stack_destroy", {s0});
  ExpectMissing("ds_stack_push", {s0, 1});
  ExpectMissing("ds_stack_size", {-1});
  // A copy reports a missing index for either argument, whether it is the source or the
  // destination.
  ExpectMissing("ds_stack_copy", {s1, 99});
  ExpectMissing("ds_stack_copy", {99, 98});  // one message, not two
  // The freed index is handed out again instead of a new one.
  EXPECT_EQ(Num("ds_stack_create", {}), s0);
  Call("ds_stack_destroy", {s0});
  Call("ds_stack_destroy", {s1});
  Call("ds_list_destroy", {l0});
}

TEST(DataStructures, StackAndQueueOrder) {
  CDS_Stack s;
  s.Push(RValue(1));
  s.Push(RValue(U16("two")));
  EXPECT_EQ(s.Top().Text(), u"two");
  EXPECT_EQ(s.Pop().Text(), u"two");
  EXPECT_EQ(s.Pop().val, 1);
  // Popping an empty stack returns real 0 and reports no error.
  EXPECT_EQ(s.Pop().val, 0);
  EXPECT_EQ(s.Size(), 0);

  CDS_Queue q;
  // An empty queue behaves like the empty stack: Dequeue gives real 0 and the size stays 0.
  EXPECT_EQ(q.Dequeue().val, 0);
  EXPECT_EQ(q.Size(), 0);
  for (int i = 0; i < 40; ++i) q.Enqueue(RValue(i));
  for (int i = 0; i < 30; ++i) ASSERT_EQ(q.Dequeue().val, i);
  // After the 17th read past half the array the live values moved to the front.
  EXPECT_LT(q.i_last, 17);
  // Moving the values to the front keeps their order: 30 to 39 are still read from head to tail.
  EXPECT_EQ(q.Size(), 10);
  EXPECT_EQ(q.Head().val, 30);
  EXPECT_EQ(q.Tail().val, 39);
}

TEST(DataStructures, ComparisonPrecision) {
  PrecisionGuard guard;
  CDS_List l;
  l.Add(RValue(0.3));
  // At the default precision, 0.1 + 0.2 matches 0.3 even though the two differ in their last bits.
  EXPECT_EQ(l.FindIndex(RValue(0.1 + 0.2)), 0);
  DSSetPrecision(0);
  // A precision of 0 still finds the sum here, as the expectation shows.
  EXPECT_EQ(l.FindIndex(RValue(0.1 + 0.2)), 0);
  l.Add(RValue(1));
  // 1.001 differs from 1 by 0.001, which is far beyond the precision, so nothing is found and the
  // result is -1.
  EXPECT_EQ(l.FindIndex(RValue(1.001)), -1);
  // A negative precision is kept as its absolute value. With 0.5, 1.4 matches the 1 at index 1,
  // because 0.4 is no more than 0.5.
  DSSetPrecision(-0.5);
  EXPECT_EQ(DSPrecision(), 0.5);
  EXPECT_EQ(l.FindIndex(RValue(1.4)), 1);
}

TEST(DataStructures, ListSortIsInsertionSort) {
  CDS_List l;
  for (RValue v : {RValue(U16("b")), RValue(2), RValue(U16("a")), RValue(1)}) l.Add(v);
  // An ascending sort puts every real before every string, giving 1, 2, "a", "b".
  l.Sort(true);
  EXPECT_EQ(l.FindValue(0).val, 1);
  EXPECT_EQ(l.FindValue(1).val, 2);
  EXPECT_EQ(l.FindValue(2).Text(), u"a");
  EXPECT_EQ(l.FindValue(3).Text(), u"b");
  // Descending reverses the order of equal values; tell them apart by kind-equal reals in precision.
  CDS_List e;
  e.Add(RValue(1.0));
  e.Add(RValue(1.000000001));
  e.Add(RValue(0));
  // The first two values are equal within the precision, so the descending sort puts 1.000000001,
  // which was added second, ahead of 1.0.
  e.Sort(false);
  EXPECT_EQ(e.FindValue(0).val, 1.000000001);
  EXPECT_EQ(e.FindValue(1).val, 1.0);
  EXPECT_EQ(e.FindValue(2).val, 0);
  // An insert at position 4, equal to the size, appends. Position 6 is beyond the size of 5 and is
  // ignored. Deleting index 0 then leaves 2, "a", "b", 9.
  l.Insert(4, RValue(9));
  l.Insert(6, RValue(8));  // beyond the size: nothing
  l.Delete(0);
  EXPECT_EQ(l.Size(), 4);
  EXPECT_EQ(l.FindValue(3).val, 9);
}

TEST(DataStructures, MapKeepsDuplicateKeysInOrder) {
  CDS_Map m;
  m.Add(RValue(5), RValue(U16("first")));
  m.Add(RValue(5), RValue(U16("second")));
  // Keys 20 down to 7 arrive in descending order, which gives the map enough entries for the key
  // search to bisect.
  for (int k = 20; k > 6; --k) m.Add(RValue(k), RValue(k));  // enough keys to bisect
  m.Add(RValue(1), RValue(1));
  // Of the two entries with key 5, FindValue returns the one added first. Delete removes only that
  // entry, so "second" becomes the value found.
  EXPECT_EQ(m.FindValue(RValue(5)).Text(), u"first");
  m.Delete(RValue(5));
  EXPECT_EQ(m.FindValue(RValue(5)).Text(), u"second");
  EXPECT_TRUE(m.Exists(RValue(13)));
  EXPECT_FALSE(m.Exists(RValue(6)));
  EXPECT_EQ(m.FindFirst().val, 1);
  EXPECT_EQ(m.FindLast().val, 20);
  // FindPrevious(7) skips the missing key 6 and returns 5. FindPrevious(100) is above every key
  // and returns the largest, 20. The smallest key, 1, has no predecessor, so the result is 0.
  EXPECT_EQ(m.FindPrevious(RValue(7)).val, 5);
  EXPECT_EQ(m.FindPrevious(RValue(100)).val, 20);
  EXPECT_EQ(m.FindPrevious(RValue(1)).val, 0);
  // FindNext works on a key that is not stored, 6 gives 7, and returns 0 past the last key.
  EXPECT_EQ(m.FindNext(RValue(6)).val, 7);
  EXPECT_EQ(m.FindNext(RValue(20)).val, 0);
  // Keys stay sorted by ValueCompare over the whole array, duplicates included.
  for (int i = 1; i < m.i_numb; ++i) ASSERT_LE(ValueCompare(m.Key(i - 1), m.Key(i)), 0);
}

TEST(DataStructures, PriorityEarliestOfEqualWins) {
  CDS_Priority p;
  p.Add(RValue(U16("a")), RValue(5));
  p.Add(RValue(U16("b")), RValue(1));
  p.Add(RValue(U16("c")), RValue(1));
  p.Add(RValue(U16("d")), RValue(5));
  // "a" and "d" share the highest priority, 5, and FindMax returns "a", the one added first. "b"
  // likewise wins the tie at priority 1 over "c".
  EXPECT_EQ(p.FindMax().Text(), u"a");
  EXPECT_EQ(p.DeleteMin().Text(), u"b");
  // The last entry moved into the freed place.
  EXPECT_EQ(p.i_val[1].Text(), u"d");
  EXPECT_EQ(p.DeleteMin().Text(), u"c");
  // Raising "d" to 9 makes it the one DeleteMax takes, which leaves only "a".
  p.ChangePriority(RValue(U16("d")), RValue(9));
  EXPECT_EQ(p.FindPriority(RValue(U16("d"))).val, 9);
  EXPECT_EQ(p.DeleteMax().Text(), u"d");
  EXPECT_EQ(p.Size(), 1);
}

TEST(DataStructures, GridCellsRegionsAndDisks) {
  CDS_Grid g;
  ASSERT_TRUE(g.Resize(8, 4));
  g.Apply(GRID_ADD, 1, 1, RValue(U16("s")));  // a string onto a real cell replaces it
  EXPECT_EQ(g.Get(1, 1).Text(), u"s");
  g.Apply(GRID_ADD, 1, 1, RValue(U16("t")));
  // Adding a string to a string cell appends it, so "s" becomes "st".
  EXPECT_EQ(g.Get(1, 1).Text(), u"st");
  g.Apply(GRID_MULTIPLY, 1, 1, RValue(3));
  // Multiplying a string cell by 3 leaves it unchanged.
  EXPECT_EQ(g.Get(1, 1).Text(), u"st");
  g.Apply(GRID_SET, 99, 0, RValue(1));  // outside: nothing
  // Reading outside the grid returns real 0.
  EXPECT_EQ(g.Get(99, 0).val, 0);

  g.ApplyRegion(GRID_SET, 3, 3, 2, 2, RValue(4));  // corners in any order
  // The 2x2 block of 4s sums to 16. The string cell at (1,1) adds nothing to the sum.
  EXPECT_EQ(g.RegionStat(CDS_Grid::STAT_SUM, 0, 0, 7, 3), 16);
  // A region that holds only strings returns the starting value -100000000.
  EXPECT_EQ(g.RegionStat(CDS_Grid::STAT_MAX, 1, 1, 1, 1), -100000000);  // strings only
  EXPECT_EQ(g.RegionStat(CDS_Grid::STAT_MEAN, 2, 2, 3, 3), 4);
  int x = -1, y = -1;
  // The corners are given reversed, and the search still finds the 4 at (2,2), the block's cell
  // with the smallest x and y.
  EXPECT_TRUE(g.FindInRegion(7, 3, 0, 0, RValue(4), x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);

  CDS_Grid d;
  d.Resize(5, 5);
  d.ApplyDisk(GRID_SET, 2, 2, 1, RValue(1));
  EXPECT_EQ(d.RegionStat(CDS_Grid::STAT_SUM, 0, 0, 4, 4), 5);  // centre and its four neighbours
  // A radius of 1.5 reaches further than the radius 1 used to set the cells, but the extra cells
  // hold 0, so the sum stays 5.
  EXPECT_EQ(d.DiskStat(CDS_Grid::STAT_SUM, 2, 2, 1.5), 5);
  EXPECT_TRUE(d.FindInDisk(0, 0, 10, RValue(1), x, y));
  // Of the 1s equally near the centre (0,0), (1,2) is the one reported.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);

  // Shrinking the width to 2 keeps column 1. The new row 4 starts as real 0.
  g.Resize(2, 5);
  EXPECT_EQ(g.Get(1, 1).Text(), u"st");
  EXPECT_EQ(g.Get(1, 4).val, 0);
}

TEST(DataStructures, GridRegionCopyWithinOneGridDoesNotSmear) {
  CDS_Grid g;
  g.Resize(7, 2);
  for (int i = 0; i < 7; ++i) g.Apply(GRID_SET, i, 0, RValue(i + 1));
  // Source x 0..5 is copied onto x 1..6 of the same grid. Each cell must get its old value, so the
  // values 1..7 become 1,1,2,3,4,5,6; a plain forward copy would spread the 1 across the row
  // instead.
  g.ApplyGridRegion(GRID_SET, g, 0, 0, 5, 0, 1, 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g.Get(i, 0).val, i == 0 ? 1 : i) << i;
  // A negative target position cuts the start of the source region.
  CDS_Grid t;
  t.Resize(3, 1);
  // The source covers x 0..6 of g, which now holds 1,1,2,3,4,5,6. The first two source cells fall
  // before x 0, so t gets g(2)=2 at x 0 and g(4)=4 at x 2.
  t.ApplyGridRegion(GRID_ADD, g, 0, 0, 6, 0, -2, 0);
  EXPECT_EQ(t.Get(0, 0).val, 2);
  EXPECT_EQ(t.Get(2, 0).val, 4);
}

TEST(DataStructures, TextFormsMatchTheLayout) {
  CDS_Stack s;
  // An empty stack writes only its leading fields, with a count of zero.
  EXPECT_EQ(DSWrite(s), U16("6500000000000000"));
  s.Push(RValue(U16("A")));
  // 101, count 1, kind 1, real 0, string of one byte "A".
  EXPECT_EQ(DSWrite(s), U16("65000000010000000100000000000000000000000100000041"));
  CDS_Grid g;
  g.Resize(1, 1);
  g.Apply(GRID_SET, 0, 0, RValue(1.5));
  EXPECT_EQ(DSWrite(g), U16("59020000" "01000000" "01000000" "00000000" "000000000000F83F" "00000000"));
}

TEST(DataStructures, TextFormsRoundTrip) {
  CDS_Queue q;
  for (int i = 0; i < 20; ++i) q.Enqueue(i % 3 ? RValue(i) : RValue(U16("q\xe9")));
  // One dequeue makes i_first non-zero. The round trip must therefore restore i_first, i_last and
  // the array size, not only the values.
  q.Dequeue();
  CDS_Queue q2;
  ASSERT_TRUE(DSRead(q2, DSWrite(q)));
  EXPECT_EQ(q2.i_first, q.i_first);
  EXPECT_EQ(q2.i_last, q.i_last);
  EXPECT_EQ(q2.i_val.size(), q.i_val.size());
  EXPECT_EQ(DSWrite(q2), DSWrite(q));

  CDS_Map m;
  m.Add(RValue(U16("k")), RValue(2.25));
  m.Add(RValue(-1), RValue(U16("v")));
  CDS_Map m2;
  // The map mixes a string key with a real key. Reading it back must rebuild lookups as well as
  // the text.
  ASSERT_TRUE(DSRead(m2, DSWrite(m)));
  EXPECT_EQ(m2.FindValue(RValue(U16("k"))).val, 2.25);
  EXPECT_EQ(DSWrite(m2), DSWrite(m));

  CDS_Priority p;
  p.Add(RValue(7), RValue(U16("x")));
  CDS_Priority p2;
  ASSERT_TRUE(DSRead(p2, DSWrite(p)));
  EXPECT_EQ(DSWrite(p2), DSWrite(p));

  CDS_Grid g;
  g.Resize(3, 2);
  g.Apply(GRID_SET, 2, 1, RValue(U16("z")));
  CDS_Grid g2;
  ASSERT_TRUE(DSRead(g2, DSWrite(g)));
  EXPECT_EQ(g2.i_w, 3);
  EXPECT_EQ(g2.Get(2, 1).Text(), u"z");
  // Lower-case digits and a final odd digit are accepted.
  std::u16string lower = DSWrite(g);
  for (auto& c : lower) if (c >= u'A' && c <= u'F') c += 32;
  ASSERT_TRUE(DSRead(g2, lower + u"7"));
}

// Each rejected text makes DSRead return false and leaves the list's written form exactly as it
// was before.
TEST(DataStructures, BadTextLeavesTheStructureUntouched) {
  CDS_List l;
  l.Add(RValue(42));
  std::u16string before = DSWrite(l);
  CDS_Map m;
  m.Add(RValue(1), RValue(2));
  std::u16string bad[] = {
      DSWrite(m),                   // another kind
      U16(""),
      U16("2D01000001000000"),      // count without values
      U16("2D010000FFFFFF7F"),      // a huge count
      U16("2D01000001000000000000000000000000000000FFFFFFFF"),  // negative string length
      U16("2D0100zz"),
      before.substr(0, before.size() - 2),
  };
  for (auto& text : bad) {
    EXPECT_FALSE(DSRead(l, text));
    EXPECT_EQ(DSWrite(l), before);
  }
  CDS_Queue q;
  q.Enqueue(RValue(1));
  // i_last beyond i_first.
  EXPECT_FALSE(DSRead(q, U16("C9000000000000000500000000000000")));
  // The rejected read leaves the queue with its single value.
  EXPECT_EQ(q.Size(), 1);
  CDS_Grid g;
  // A grid text with huge dimensions is refused.
  EXPECT_FALSE(DSRead(g, U16("59020000FFFF0000FFFF0000")));
}

TEST(DataStructures, ScriptFunctions) {
  double q = Num("ds_queue_create", {});
  EXPECT_EQ(Num("ds_queue_dequeue", {q}), 0);
  EXPECT_EQ(Num("ds_queue_empty", {q}), 1);
  Call("ds_queue_enqueue", {q, S("x")});
  EXPECT_EQ(Text(Call("ds_queue_head", {q})), "x");
  double l = Num("ds_list_create", {});
  // Nothing is read, so the list stays empty.
  Call("ds_list_read", {l, Call("ds_queue_write", {q})});  // another kind: nothing
  EXPECT_EQ(Num("ds_list_size", {l}), 0);
  EXPECT_EQ(Text(Call("ds_stack_write", {Num("ds_stack_create", {})})), "6500000000000000");
  double g = Num("ds_grid_create", {3, 3});
  EXPECT_EQ(Num("ds_grid_width", {g}), 3);
  // A grid of 1e6 by 1e6 is refused: the call returns -1 and reports exactly one message.
  EXPECT_EQ(Num("ds_grid_create", {1e6, 1e6}), -1);
  EXPECT_EQ(TakeMessages().size(), 1u);
  Call("ds_grid_set_disk", {g, 1, 1, 1, 2});
  // Setting a radius-1 disk around (1,1) to 2 fills five cells, and 5 × 2 = 10.
  EXPECT_EQ(Num("ds_grid_get_disk_sum", {g, 1, 1, 1}), 10);
  EXPECT_EQ(Num("ds_grid_value_y", {g, 0, 0, 2, 2, 2}), 1);
  // The value 7 is nowhere in the region, so the result is 0.
  EXPECT_EQ(Num("ds_grid_value_x", {g, 0, 0, 2, 2, 7}), 0);
  int count = 0;
  for (const auto& f : FunctionTable())
    if (f.f_name.rfind(u"ds_", 0) == 0) ++count;
  // Adding or removing any ds_ script function changes this count.
  EXPECT_EQ(count, 110);
}
