#pragma once
// Replacing a file so that a crash or a kill at any moment leaves either the
// old or the new content, never an empty or half-written file, and never
// anything but a regular file the user may write.

#include <string>

class FileLock;

/// Why a replacement failed.
struct AtomicWriteError {
  /// Open: the target was refused or no new file could be made in its folder;
  /// Write: writing, flushing or putting the new file in place failed.
  enum class Stage { None, Open, Write };
  Stage stage = Stage::None;
  int sysError = 0;             ///< errno; 0 for the two cases below
  bool notRegularFile = false;  ///< the target exists and is a FIFO, device, folder ...
  bool inUse = false;           ///< another process holds the target's FileLock
};

/// Replaces the file `path` with `data`.
///
/// - Symbolic links are followed: the file they point to is replaced and the
///   links stay (a dangling link gets its file created).
/// - A target that exists and is not a regular file is refused, and so is a
///   regular file the user may not write, or one with no write permission for
///   anybody (saving must not go round a read-only mark because the folder is
///   writable). The target is left untouched.
/// - The new content goes to an unnamed file in the target's folder
///   (O_TMPFILE), is flushed to disk, given a name and renamed over the
///   target; the folder is flushed too. A kill before the rename leaves
///   nothing; between the naming and the rename (two adjacent system calls)
///   it leaves one complete file named like "<name>.tmp-XXXXXX" (the name
///   cut so that the whole fits NAME_MAX). Where the file system has no
///   unnamed files, such a named file is written instead. Files of that
///   pattern are removed first: all of them when `lock` is held (no other
///   save of the file can be under way), otherwise those older than a day
///   (no live save takes that long).
/// - The new file keeps the old one's permissions and, where allowed, its
///   owner; a new file gets 0666 minus the umask.
/// - With `lock`: when the lock is not held and the target exists, the lock is
///   taken first (refused as `inUse` when another holds it); the new file is
///   locked before it takes the name, and on success the lock moves to it. A
///   target that another writer creates meanwhile, holding its lock, is left
///   to it (`inUse`).
bool ReplaceFile(const std::string& path, const std::string& data, AtomicWriteError& error,
                 FileLock* lock = nullptr);

/// Whether ReplaceFile could replace `path` now, checked without touching it:
/// the same refusals, and a new file must be possible in its folder (one is
/// made and removed). Lets a long job find out before it starts that it could
/// not save its work (read-only file or folder, missing folder, FIFO, a name
/// too long ...).
bool CheckReplaceable(const std::string& path, AtomicWriteError& error);

/// ReplaceFile with the reason as text in `error` (when given).
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr);

/// `path` with symbolic links in its last component followed until it names
/// no link (the result may not exist). False with errno set on a loop or a
/// link that cannot be read.
bool ResolveFinalLinks(const std::string& path, std::string& resolved);

/// Removes the files "<name of path>.tmp-XXXXXX" beside `path` whose last change
/// is older than `ageSeconds` (0: all of them). Returns how many were removed.
int RemoveStaleTempFiles(const std::string& path, long ageSeconds = 24 * 60 * 60);

/// Creates `dir` and its missing parents (mode 0755). True when it exists afterwards.
bool MakeDirs(const std::string& dir);

/// Points in a replacement where tests stop the process.
enum class AtomicWriteStep { TempCreated, HalfWritten, Flushed, Renamed };
/// Test seam: `observer` is called at each step of every replacement of this
/// process (null: none).
void SetAtomicWriteObserver(void (*observer)(AtomicWriteStep));
/// Test seam: false makes the writer use named temporary files, as on a file
/// system without unnamed ones.
void SetUnnamedTempFiles(bool enabled);
