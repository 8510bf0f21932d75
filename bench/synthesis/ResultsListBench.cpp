// Placing one new result on the Results page (incremental refresh) with n
// results already listed: the tree gives its row in O(log n).

#include <benchmark/benchmark.h>

#include "synthesis/ResultsList.h"

namespace {

struct NoView : ResultsList::View {
  void ShowDetails(int) override {}
  void EnsureVisible(int) override {}
  bool IsRowVisible(int) override { return true; }
};

std::unique_ptr<Variant> Judged(double f) {
  auto v = std::make_unique<Variant>();
  v->fitness = v->allScore = f;
  v->mainDirty = v->allDirty = false;
  return v;
}

void BM_PlaceNewResult(benchmark::State& state) {
  Document doc;
  NoView view;
  ResultsList list(doc, view);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) doc.results.Append(Judged((i * 7919 % 10007) / 10007.0));
  list.Refresh(true, false);
  int k = 0;
  for (auto _ : state) {
    doc.results.Append(Judged((k++ * 104729 % 10007) / 10007.0));
    list.Refresh(false, false);
  }
  benchmark::DoNotOptimize(list.RowCount());
}
BENCHMARK(BM_PlaceNewResult)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
