// Speed of the core function libraries on typical game loads: number texts,
// string edits, map look-ups, list sorting and data-structure text forms.
#include <benchmark/benchmark.h>

#include "datafiles/Data_Structures.h"
#include "script/Function_Math.h"
#include "script/Function_Random.h"
#include "script/Function_String.h"

static void BM_NumberToText(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NumberToText(x));
    // Adding 1.37 each pass makes every call format a new value (0.1, 1.47, 2.84, ...), so a
    // cached text from the last call cannot serve the next.
    x += 1.37;
  }
}
BENCHMARK(BM_NumberToText);

static void BM_StringReplaceAll(benchmark::State& state) {
  std::u16string text;
  // 1000 copies of the 20-unit phrase give a 20000-unit text holding 1000 occurrences of "fox".
  for (int i = 0; i < 1000; ++i) text += u"the quick brown fox ";
  for (auto _ : state) benchmark::DoNotOptimize(StringReplace(text, u"fox", u"cat", true));
}
BENCHMARK(BM_StringReplaceAll);

static void BM_MapAddFind(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CDS_Map map;
    // Reseeding on every pass makes each pass insert the same keys, duplicates included, so passes
    // stay comparable.
    RandomSetSeed(1);
    for (int i = 0; i < n; ++i) map.Add(RValue(static_cast<double>(RandomBelow(1000000))), RValue(i));
    double sum = 0;
    // The keys asked for are 0 to n-1, which need not be among the random keys added, so this
    // times misses as well as hits.
    for (int i = 0; i < n; ++i) sum += map.FindValue(RValue(static_cast<double>(i))).val;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MapAddFind)->Arg(1000)->Arg(10000);

static void BM_ListSort(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Building the list is left out of the timing, so only Sort is measured.
    state.PauseTiming();
    CDS_List list;
    RandomSetSeed(2);
    for (int i = 0; i < n; ++i) list.Add(RValue(RandomReal()));
    state.ResumeTiming();
    list.Sort(true);
  }
}
BENCHMARK(BM_ListSort)->Arg(1000);

static void BM_GridTextRoundTrip(benchmark::State& state) {
  CDS_Grid grid;
  grid.Resize(100, 100);
  grid.Clear(RValue(1.5));
  for (auto _ : state) {
    CDS_Grid copy;
    benchmark::DoNotOptimize(DSRead(copy, DSWrite(grid)));
  }
}
BENCHMARK(BM_GridTextRoundTrip);

BENCHMARK_MAIN();
