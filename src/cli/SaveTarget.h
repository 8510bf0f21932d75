#pragma once
// The project file a search saves its run to. A run may last hours: the file
// is held and checked before the run starts, and the run is never thrown
// away at the end, nor saved over a file that another program put there
// meanwhile.

#include <string>

#include "common/FileIdentity.h"
#include "common/FileLock.h"
#include "document/ProjectFile.h"

class SaveTarget {
 public:
  explicit SaveTarget(std::string path) : path_(std::move(path)) {}

  /// Takes the file's lock (refused with "... is in use by another process"
  /// while another writer holds it). Call before the project is read.
  bool Lock(bool json);

  /// Before the run, with `doc` ready to run: a missing file is created now
  /// with `doc` (so that the lock guards it from the start); an existing one
  /// must be replaceable (a new file must be possible in its folder). The
  /// file as it is now is what the saves compare with. Reports and returns
  /// false when the run could not be saved.
  bool Prepare(Document& doc, bool json);

  /// An autosave during the run. Never fails the run: the final save follows.
  void Autosave(Document& doc, const WriteHooks& hooks);

  /// The final save. When another program changed or replaced the file since
  /// it was read or last saved, that file stays and the run goes to a free
  /// name beside it ("P-1.flx"); when the save fails, the run goes to a
  /// recovery file in $XDG_STATE_HOME/formulon-zizi (or the temporary
  /// folder). Both are reported on stderr with the path and give
  /// kExitFailure.
  int SaveFinal(Document& doc);

  /// Where the run is saved now (another name once the file was changed).
  const std::string& Path() const { return path_; }
  /// True once the run goes elsewhere than the file named.
  bool Moved() const { return moved_; }

 private:
  /// Moves the destination to a free name beside the file when another
  /// program changed it; reports the move once.
  void FollowOutsideChange();
  void Remember();

  std::string path_;
  FileLock lock_;
  FileIdentity identity_;
  bool identityKnown_ = false;
  bool moved_ = false;
};

/// "P.flx" → the first of "P-1.flx", "P-2.flx" ... that does not exist (the
/// name cut so that it fits NAME_MAX).
std::string FreeSiblingName(const std::string& path);

/// A new name for a recovered run of `path` in the folder `folder`:
/// "<name>-recovered-YYYYMMDD-HHMMSS[-N].flx", fitting NAME_MAX.
std::string RecoveryName(const std::string& folder, const std::string& path);
