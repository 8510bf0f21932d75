// Trees as deep as the program accepts, handled where the workers handle
// them: in a thread with a worker's stack. One too deep for any tree walk
// ends the test binary with a stack overflow.

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "document/ProjectFile.h"
#include "support/CaptureReporter.h"
#include "support/TreeBuilders.h"
#include "synthesis/SynthesisController.h"

namespace {

using namespace tb;
using namespace std::chrono_literals;

// Runs `body` in a thread with the stack size the controller gives its workers.
void InWorkerStack(std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, SynthesisController::kStackSize);
  pthread_t thread;
  auto run = [](void* f) -> void* {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

// Trees of exactly `depth` levels in the shapes that stress each walk: a
// chain of functions, chains of operations down the left and down the right,
// and a chain that alternates sides with a subtree of numbers at the bottom.
std::vector<std::pair<std::string, Node>> DeepTrees(const VariableTable& t, int depth) {
  std::vector<std::pair<std::string, Node>> trees;
  Node n = X(t);
  for (int i = 1; i < depth; ++i) n = Sin(std::move(n));
  trees.emplace_back("functions", std::move(n));
  n = X(t);
  for (int i = 1; i < depth; ++i) n = Minus(std::move(n), C(0.5));
  trees.emplace_back("left", std::move(n));
  n = X(t);
  for (int i = 1; i < depth; ++i) n = Mult(X(t), std::move(n));
  trees.emplace_back("right", std::move(n));
  n = Plus(C(1), C(2));
  for (int i = 2; i < depth; ++i) n = i % 2 ? Plus(std::move(n), X(t)) : Div(X(t), std::move(n));
  trees.emplace_back("alternating", std::move(n));
  return trees;
}

std::string Encoded(const Element& root) {
  std::ostringstream out(std::ios::binary);
  root.Save(out);
  return out.str();
}

void Goal(Document& doc) {
  doc.goal.settings = GoalSettings::Expression("x^2+1", -1, 1, 16, 1);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
}

}  // namespace

TEST(DeepTrees, EveryWalkOfATreeAtTheLimitFitsAWorkersStack) {
  ThRTable::RestartAll();
  Document doc;
  Goal(doc);
  for (auto& [shape, tree] : DeepTrees(doc.variables, kMaxTreeDepth)) {
    SCOPED_TRACE(shape);
    ASSERT_EQ(TreeDepth(*tree), kMaxTreeDepth);
    const std::string bytes = Encoded(*tree);
    for (bool treeEvaluation : {false, true}) {
      Variant::UseTreeEvaluation(treeEvaluation);
      InWorkerStack([&] {
        // Read back as the project reader reads it.
        std::istringstream in(bytes, std::ios::binary);
        std::unique_ptr<Element> read = LoadElement(in, &doc.variables);
        ASSERT_NE(read, nullptr);
        ElHolder holder(std::move(read), &doc.variables);
        Variant v;
        v.Setup(doc.goal.GetGoal(true), &doc.variables, 3, kFitnessRelative, 0.01, &holder, true);
        v.GetFitness();
        v.GetAllScore();
        v.CheckRange(false);
        v.Reprocess(kChangeCancel | kChangeGoal | kChangeWeight | kChangePlaces | kChangeRangeCheck);
        EXPECT_FALSE(v.Text().empty());
        EXPECT_FALSE(v.Markup().empty());
        EXPECT_EQ(Encoded(*v.Clone()).size() > 0, true);
        // Trials as the worker makes them: never deeper than the limit.
        Variant trial(v);
        for (int i = 0; i < 200; ++i) {
          trial.AssignAndMutate(v);
          trial.GetFitness();
          ASSERT_LE(TreeDepth(*trial.child), kMaxTreeDepth);
          v.Mutate();
          ASSERT_LE(TreeDepth(*v.child), kMaxTreeDepth);
        }
      });
    }
  }
  Variant::UseTreeEvaluation(false);
}

TEST(DeepTrees, ARunResumesPendingVariantsAtTheLimitAndSavesThemReadable) {
  ThRTable::RestartAll();
  Document doc;
  Goal(doc);
  for (auto& [shape, tree] : DeepTrees(doc.variables, kMaxTreeDepth)) {
    auto p = std::make_unique<PendingVariant>();
    ElHolder holder(std::move(tree), &doc.variables);
    p->Setup(nullptr, &doc.variables, -1, 0, 0.01, &holder, true);
    doc.pendings.Append(std::move(p));
  }
  doc.changeFlags = kChangeGoal;
  doc.revalidationNeeded = true;
  doc.params.threadCount = 2;
  doc.params.lowPriority = 0;
  doc.params.restartByTime = 0;
  doc.params.restartValue = 50;  // each pending variant is taken up and stored soon
  SynthesisController c(doc);
  ASSERT_TRUE(c.Start());
  const auto end = std::chrono::steady_clock::now() + 20s;
  // The workers append results under the store's lock.
  auto stored = [&] {
    Locker lock(doc.results.lock);
    return doc.results.Count();
  };
  while (stored() < 4 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    c.Tick();
  }
  c.Stop();
  EXPECT_GE(doc.results.Count(), 4u);
  std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(WriteDocument(file, doc));
  Document back;
  CaptureReporter log;
  ASSERT_TRUE(ReadDocument(file, back));
  EXPECT_EQ(back.results.Count(), doc.results.Count());
}
