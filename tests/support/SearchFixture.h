#pragma once
// A document with a built expression goal and one worker record, for tests
// that run a search method in a worker or its frame.

#include <chrono>
#include <memory>
#include <thread>

#include "document/Document.h"
#include "engine/Synthesis.h"
#include "expr/Compiler.h"

struct SearchFixture {
  Document doc;
  const GoalData* goal = nullptr;
  explicit SearchFixture(const char* expression = "x^2", double minX = -1, double maxX = 1, int points = 10,
                         int apcf = 0) {
    ThRTable::RestartAll();
    doc.goal.settings = GoalSettings::Expression(expression, minX, maxX, points, apcf);
    doc.goal.InputChanged();
    goal = doc.goal.GetGoal(true);
    doc.variables[0].min = minX;
    doc.variables[0].max = maxX;
    doc.stats.StartPeriod(1);
  }
  /// Appends a pending variant of `text` that has spent 100 ms and 7 trials.
  PendingVariant& AddPending(const char* text) {
    Compiler c;
    auto p = std::make_unique<PendingVariant>();
    p->Setup(goal, &doc.variables, -1, 0, 0.01, c.Compile(text, doc.variables).get(), true);
    p->elapsedMs = 100;
    p->mutations = 7;
    PendingVariant& added = *p;
    doc.pendings.Append(std::move(p));
    return added;
  }
};

/// Runs the worker on a thread of its own until the store holds `count`
/// results (at most 10 s: the restart limit is looked at in time slices),
/// then stops it.
inline void RunUntilResults(Synthesis& w, Document& doc, std::size_t count) {
  using namespace std::chrono_literals;
  std::thread t([&] { w.Entry(); });
  const auto end = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    {
      Locker lock(doc.results.lock);
      if (doc.results.Count() >= count || std::chrono::steady_clock::now() > end) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  w.RequestStop();
  t.join();
}
