// Writes table projects (version 1.4) into a folder, as seeds of the fuzz
// corpus beside the one-variable projects that the command-line tool makes:
// one with the classic method and a built goal of three columns, one with the
// evolution and a goal of two columns not built. Their formulas read every
// column.

#include <cstdio>
#include <memory>
#include <string>

#include "document/ProjectFile.h"
#include "expr/Compiler.h"

namespace {

bool Add(Document& doc, const char* text, bool pending) {
  Compiler compiler;
  std::unique_ptr<ElHolder> tree = compiler.Compile(text, doc.variables);
  if (!tree) return false;
  if (!pending) return AddVariant(doc, *tree) != nullptr;
  auto p = std::make_unique<PendingVariant>();
  p->Setup(doc.goal.GetGoal(true), &doc.variables, -1, 0, 0.01, tree.get(), true);
  p->elapsedMs = 1500;
  doc.pendings.Append(std::move(p));
  return true;
}

bool ClassicSeed(const std::string& path) {
  Document doc;
  GoalTable t;
  t.names = {"t", "speed", "mass"};
  t.columns = {{0, 1, 2, 3, 4}, {1, 0.5, 2, -1, 3}, {3, 1, 4, 1, 5}};
  t.y = {3, 1.5, 8, -2, 17};
  t.yName = "force";
  if (!doc.goal.SetTable(t).empty() || !doc.goal.GetGoal(true)) return false;
  if (!Add(doc, "t*speed", false) || !Add(doc, "t+mass", false)) return false;
  doc.results.StartPeriod();
  if (!Add(doc, "t*speed+mass", false) || !Add(doc, "sin(mass)-speed", true)) return false;
  doc.stats.totalStats.processed = 1000;
  return SaveProjectFile(path, doc);
}

bool EvolutionSeed(const std::string& path) {
  Document doc;
  doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  doc.params.populationSize = 50;
  GoalTable t;
  t.names = {"a", "b"};
  t.columns = {{0, 1, 2}, {2, 1, 0}};
  t.y = {0, 1, 0};
  if (!doc.goal.SetTable(t).empty()) return false;
  if (!Add(doc, "a*b", false) || !Add(doc, "b^2-a", true)) return false;
  doc.goal.InputChanged();  // written as not built
  return SaveProjectFile(path, doc);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  return ClassicSeed(folder + "/seed-table.flx") && EvolutionSeed(folder + "/seed-table-evolution.flx") ? 0 : 1;
}
