#pragma once
// The project file (.flx): a version word and six sections, little-endian,
// no padding, nothing after the last section. A project whose search method
// is not the classic one has a seventh section, the method's settings. A
// project whose goal is a table of several input columns has the method
// section whatever its method, and after it the table (TableSection.h).

#include <functional>
#include <iosfwd>
#include <string>

#include "common/FileLock.h"
#include "document/Document.h"

/// The version word of a project with the classic search method: major 1,
/// minor 1, the six sections that earlier versions read too.
constexpr std::int32_t kProjectVersion = 0x11;
/// The version word of a project with another search method (1.3): the six
/// sections and the method section after them. A file below 1.3 has the
/// classic method with the default settings.
constexpr std::int32_t kProjectVersionMethod = 0x13;
/// The version word of a project whose goal is a table (1.4): the six
/// sections, the method section and the table section. Its goal section holds
/// the default goal, not built. Files up to 1.4 are read; a file below 1.4 has
/// the one variable "x".
constexpr std::int32_t kProjectVersionTable = 0x14;

/// What the synthesis controller adds to a save made while a run goes on.
struct WriteHooks {
  /// Brings the period time of the statistics up to date (called under the locks).
  std::function<void()> updateTime;
  /// Appends the workers' current variants, worker 0 first, to the list of
  /// pending variants being written (called under the three document locks).
  std::function<void(PendingList&)> appendWorkerPendings;
};

/// Writes the whole project. Holds the results-store, pending-list and
/// statistics locks, in this order, while the sections are written; discards
/// the pending variants handed out in this run. Clears the modified flags on
/// success.
bool WriteDocument(std::ostream& out, Document& doc, const WriteHooks& hooks = WriteHooks());

/// Reads a whole project into `doc`, section by section, then revalidates
/// every result and pending variant against the goal rebuilt from the file.
/// Each section reports its own errors; a failed read leaves the document as
/// far as it was read. False without a message when the thread's
/// RevalidationObserver stopped the revalidation.
///
/// The results and pending variants come before the goal: in a 1.4 file
/// their trees are read against 16 placeholder variables, and the table
/// section then refuses the file when a tree reads a variable beyond the
/// table's columns. (A failed read of a 1.4 file may leave the placeholders.)
bool ReadDocument(std::istream& in, Document& doc);

/// Saves to `path` without ever leaving a half-written project
/// (ReplaceFile): symbolic links are followed and kept; a target that is not a
/// regular file, or that the user may not write, is refused and left
/// untouched. Reports "Can't open file %s for writing" (with the system's
/// reason, or "(not a regular file)"), "%s is in use by another process", or
/// "Error writing file %s"; on failure the previous file is left as it was and
/// the document stays modified.
///
/// With `lock` the save is one writer's: a lock not yet held is taken first
/// (another holder refuses the save), and the lock moves on to the new file,
/// so that it keeps guarding the project across saves. A program that saves
/// now and then takes the lock around each save:
///
///     FileLock lock;
///     if (LockProjectFile(path, lock)) SaveProjectFile(path, doc, hooks, &lock);
bool SaveProjectFile(const std::string& path, Document& doc, const WriteHooks& hooks = WriteHooks(),
                     FileLock* lock = nullptr);

/// Reads `path`; opens only a regular file, at once (a FIFO or a device never
/// blocks). Reports "Can't open file: %s for reading" (with the system's
/// reason, or "(not a regular file)") or, after the reader's own messages,
/// "Error reading file: %s".
bool LoadProjectFile(const std::string& path, Document& doc);

/// Takes `lock` on the project `path` for one writer. Returns false, after
/// reporting "%s is in use by another process", only when another writer
/// holds it; a missing or unreadable file is left to the reader or writer to
/// report (nothing is held then). Once the lock is held, temporary files that
/// a killed save left beside the project are removed.
bool LockProjectFile(const std::string& path, FileLock& lock);
