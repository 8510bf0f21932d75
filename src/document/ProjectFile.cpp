#include "document/ProjectFile.h"

#include <cerrno>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/BinaryIO.h"
#include "common/Log.h"
#include "common/SafeOpen.h"
#include "goal/GoalSection.h"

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

}  // namespace

bool WriteDocument(std::ostream& out, Document& doc, const WriteHooks& hooks) {
  if (doc.goal.IsTable()) {
    LogError(Tr("A goal of several input columns cannot be saved yet"));
    return false;
  }
  // A classic project is written exactly as earlier versions wrote it.
  const bool methodSection = doc.params.searchMethod != SynthesisParams::kSearchClassic;
  if (!bin::Put(out, methodSection ? kProjectVersionMethod : kProjectVersion)) return false;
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
  const bool ok = doc.params.WriteSection(out) && doc.results.WriteSection(out) && toWrite.WriteSection(out) &&
                  doc.stats.WriteSection(out) && WriteGoalSection(out, doc.goal) &&
                  WriteViewSection(out, doc.view) && (!methodSection || doc.params.WriteMethodSection(out));
  if (ok) doc.modified = false;
  return ok;
}

bool ReadDocument(std::istream& in, Document& doc) {
  std::int32_t version = 0;
  if (!bin::Get(in, version)) return false;
  const int major = version >> 4, minor = version & 0xf;
  // Versions are small numbers (1.1 and 1.3 are written): anything else, such as the
  // first bytes of a text file, is no project at all.
  if (version < 0 || major > 15) {
    LogError(Tr("The file is not a project file"));
    return false;
  }
  if (major > 1 || (major == 1 && minor > (kProjectVersionMethod & 0xf))) {
    LogError(Format(Tr("Project can be opened only by higher version program (Formulon version %d.%d or above)").c_str(),
                    major, minor));
    return false;
  }
  doc.version = version;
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
  if (!ReadGoalSection(in, version, doc.goal) || !ReadViewSection(in, doc.view)) return false;
  if (version >= kProjectVersionMethod && !doc.params.ReadMethodSection(in)) return false;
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
