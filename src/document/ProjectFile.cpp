#include "document/ProjectFile.h"

#include <cerrno>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/AtomicFile.h"
#include "common/BinaryIO.h"
#include "common/Log.h"
#include "common/SafeOpen.h"
#include "expr/Element.h"
#include "goal/GoalSection.h"
#include "goal/TableSection.h"

namespace {

constexpr std::uint8_t kResultsPanelMarker = 0x65;

bool WriteViewSection(std::ostream& out, const ResultsViewFlags& view) {
  bin::Put(out, kResultsPanelMarker);
  bin::PutFlag(out, view.sortByFitness);
  bin::PutFlag(out, view.followBest);
  return static_cast<bool>(out);
}

bool ReadViewSection(std::istream& in, ResultsViewFlags& view) {
  if (!bin::ReadMarker(in, kResultsPanelMarker, "Wrong ResultsPanel marker")) return false;
  view = ResultsViewFlags();
  std::uint8_t sort = 0, follow = 0;
  if (!bin::Get(in, sort) || !bin::Get(in, follow)) return false;
  view.sortByFitness = sort != 0;
  view.followBest = follow != 0;
  return true;
}

// Takes the three document locks in their order, or none.
class DocumentLocks {
 public:
  explicit DocumentLocks(Document& doc) : store_(doc.results.lock), pending_(doc.pendings.lock), stats_(doc.stats.lock) {}
  bool Ok() const { return store_.Ok() && pending_.Ok() && stats_.Ok(); }

 private:
  // Members are constructed in this order and destroyed in reverse.
  Locker store_;
  Locker pending_;
  Locker stats_;
};

// The variables that a table project's stored trees are read against before
// its table is: as many as a table may have.
std::vector<std::string> PlaceholderNames() {
  std::vector<std::string> names;
  for (std::size_t i = 1; i <= VariableTable::kMaxVariables; ++i) names.push_back("x" + std::to_string(i));
  return names;
}

// Which variable the first tree of `trees` that reads one beyond the first
// `n` reads, with the tree's position (from 0); -1 when none does.
std::pair<int, int> VariableBeyond(const std::vector<const Variant*>& trees, int n) {
  int position = 0;
  for (const Variant* v : trees) {
    const int highest = v->child ? HighestVariable(*v->child) : -1;
    if (highest >= n) return {position, highest};
    ++position;
  }
  return {-1, -1};
}

// Reads the table section, checks the stored trees against it, and makes it
// the goal, built when the file says it was.
bool ApplyTableSection(std::istream& in, Document& doc) {
  GoalTable table;
  bool built = false;
  if (!ReadTableSection(in, table, built)) return false;
  const int n = static_cast<int>(table.names.size());
  {
    Locker store(doc.results.lock);
    Locker pending(doc.pendings.lock);
    if (!store.Ok() || !pending.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return false;
    }
    std::vector<const Variant*> results, pendings;
    for (const ResultEntry* e = doc.results.Head(); e; e = e->next) results.push_back(e->variant.get());
    for (const auto& p : doc.pendings.All()) pendings.push_back(p.get());
    const auto [result, resultVariable] = VariableBeyond(results, n);
    if (result >= 0) {
      LogError(Format(Tr("Result %d reads input variable %d, but the table has only %d input columns").c_str(),
                      result + 1, resultVariable + 1, n));
      return false;
    }
    const auto [variant, pendingVariable] = VariableBeyond(pendings, n);
    if (variant >= 0) {
      LogError(Format(Tr("Pending variant %d reads input variable %d, but the table has only %d input columns").c_str(),
                      variant + 1, pendingVariable + 1, n));
      return false;
    }
  }
  // The section has checked the table as SetTable does.
  const std::string problem = doc.goal.SetTable(std::move(table));
  if (!problem.empty()) {
    LogError(Format(Tr("The table in the project file is damaged: %s").c_str(), problem.c_str()));
    return false;
  }
  if (built) {
    doc.goal.MakeGoal(false);
  } else {
    doc.goal.ClearGoal();
    doc.goal.InputChanged();
  }
  doc.goal.goalChanged = false;
  return true;
}

}  // namespace

bool WriteDocument(std::ostream& out, Document& doc, const WriteHooks& hooks) {
  // A classic one-variable project is written exactly as earlier versions
  // wrote it; a table project always has the method section.
  const bool table = doc.goal.IsTable();
  const bool methodSection = table || doc.params.searchMethod != SynthesisParams::kSearchClassic;
  const std::int32_t version = table ? kProjectVersionTable : methodSection ? kProjectVersionMethod : kProjectVersion;
  if (!bin::Put(out, version)) return false;
  DocumentLocks locks(doc);
  if (!locks.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return false;
  }
  if (hooks.updateTime) hooks.updateTime();
  // Every unfinished variant once: the workers' current ones first, then
  // those not handed out in this run.
  PendingList toWrite;
  if (hooks.appendWorkerPendings) hooks.appendWorkerPendings(toWrite);
  doc.pendings.DiscardTaken();
  while (const PendingVariant* p = doc.pendings.ScanNext()) toWrite.Append(std::make_unique<PendingVariant>(*p));
  toWrite.Rewind();
  // A table project's goal section holds the default goal, never built: the
  // goal is the table section's.
  VariableTable unused("x");
  GoalDefinition defaultGoal(unused);
  const bool ok = doc.params.WriteSection(out) && doc.results.WriteSection(out) && toWrite.WriteSection(out) &&
                  doc.stats.WriteSection(out) && WriteGoalSection(out, table ? defaultGoal : doc.goal) &&
                  WriteViewSection(out, doc.view) && (!methodSection || doc.params.WriteMethodSection(out)) &&
                  (!table || WriteTableSection(out, doc.goal));
  if (ok) {
    doc.modified = false;
    doc.goal.goalChanged = false;
  }
  return ok;
}

bool ReadDocument(std::istream& in, Document& doc) {
  std::int32_t version = 0;
  if (!bin::Get(in, version)) return false;
  const int major = version >> 4, minor = version & 0xf;
  // Versions are small numbers (1.1, 1.3 and 1.4 are written): anything else,
  // such as the first bytes of a text file, is no project at all.
  if (version < 0 || major > 15) {
    LogError(Tr("The file is not a project file"));
    return false;
  }
  if (major > 1 || (major == 1 && minor > (kProjectVersionTable & 0xf))) {
    LogError(Format(Tr("Project can be opened only by higher version program (Formulon version %d.%d or above)").c_str(),
                    major, minor));
    return false;
  }
  doc.version = version;
  // The stored trees are read against one variable "x", or in a table
  // project's file against every variable a table may have: its table comes
  // after them. A table the document had before is dropped either way.
  const bool table = version >= kProjectVersionTable;
  if (doc.goal.IsTable()) doc.goal.SetTable(GoalTable());
  if (table)
    doc.variables.SetNames(PlaceholderNames());
  else if (doc.variables.Names() != std::vector<std::string>{"x"})
    doc.variables.SetNames({"x"});
  {
    Locker store(doc.results.lock);
    Locker pending(doc.pendings.lock);
    Locker stats(doc.stats.lock);
    if (!store.Ok() || !pending.Ok() || !stats.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return false;
    }
    // A file without the method section has the classic method.
    doc.params.ResetMethod();
    if (!doc.params.ReadSection(in, version) || !doc.results.ReadSection(in, version, &doc.variables) ||
        !doc.pendings.ReadSection(in, version, &doc.variables) || !doc.stats.ReadSection(in, version))
      return false;
  }
  if (!ReadGoalSection(in, version, doc.goal, !table) || !ReadViewSection(in, doc.view)) return false;
  if (version >= kProjectVersionMethod && !doc.params.ReadMethodSection(in)) return false;
  if (table && !ApplyTableSection(in, doc)) return false;
  // Nothing may follow the last section.
  in.get();
  if (!in.eof() || in.bad()) return false;
  doc.modified = false;
  // A project that does not cancel constants keeps its formulas as written.
  doc.changeFlags = (doc.params.cancelConstants != 0 ? kChangeCancel : 0u) | kChangeGoal | kChangeWeight | kChangePlaces | kChangeRangeCheck |
                    (doc.params.rangeCheck == 1 ? kChangeRangeCheckOn : 0u);
  doc.revalidationNeeded = true;
  // Stopped by the thread's observer (the user), the read has not ended.
  return Revalidate(doc);
}

bool SaveProjectFile(const std::string& path, Document& doc, const WriteHooks& hooks, FileLock* lock) {
  // The whole file is made in memory first, so the locks are held only while
  // the sections are written and never during disk I/O.
  const bool goalChanged = doc.goal.goalChanged;
  std::ostringstream image(std::ios::binary);
  if (!WriteDocument(image, doc, hooks)) {
    LogError(Format(Tr("Error writing file %s").c_str(), path.c_str()));
    return false;
  }
  AtomicWriteError error;
  if (ReplaceFile(path, image.str(), error, lock)) return true;
  if (error.inUse) {
    LogError(Format(Tr("%s is in use by another process").c_str(), path.c_str()));
  } else if (error.notRegularFile) {
    LogError(Format(Tr("Can't open file %s for writing (not a regular file)").c_str(), path.c_str()));
  } else {
    errno = error.sysError;
    LogSysError(Format(error.stage == AtomicWriteError::Stage::Open ? Tr("Can't open file %s for writing").c_str()
                                                                     : Tr("Error writing file %s").c_str(),
                       path.c_str()));
  }
  // The document is still unsaved.
  doc.modified = true;
  doc.goal.goalChanged = goalChanged;
  return false;
}

bool LoadProjectFile(const std::string& path, Document& doc) {
  InputFile in;
  if (!in.Open(path)) {
    if (in.NotRegularFile()) {
      LogError(Format(Tr("Can't open file: %s for reading (not a regular file)").c_str(), path.c_str()));
    } else {
      errno = in.SysError();
      LogSysError(Format(Tr("Can't open file: %s for reading").c_str(), path.c_str()));
    }
    return false;
  }
  if (!ReadDocument(in.Stream(), doc)) {
    LogError(Format(Tr("Error reading file: %s").c_str(), path.c_str()));
    return false;
  }
  return true;
}

bool LockProjectFile(const std::string& path, FileLock& lock) {
  const FileLock::Result result = lock.TryLock(path);
  if (result == FileLock::Result::Locked) {
    // The one writer now: temporary files of a save that was killed between
    // naming its file and the rename are of no use to anybody.
    std::string target;
    if (ResolveFinalLinks(path, target)) RemoveStaleTempFiles(target, 0);
  }
  if (result != FileLock::Result::InUse) return true;
  LogError(Format(Tr("%s is in use by another process").c_str(), path.c_str()));
  return false;
}
