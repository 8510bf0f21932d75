#pragma once
// Saving a file whose content a writer produces into a stream, without ever
// leaving a half-written file behind.

#include <functional>
#include <iosfwd>
#include <string>

/// Produces the whole new content of a file; false after reporting a failure.
using StreamWriter = std::function<bool(std::ostream&)>;

/// Replaces the file `path` with what `write` puts into a stream. The content
/// is made in memory first and then handed to WriteFileAtomically (temporary
/// file in the same folder, flushed to disk, renamed over the target), so a
/// failure or a kill at any moment leaves the old file as it was. Before
/// `write` runs, the folder must accept a new file; otherwise the system
/// error "Can't open file %s for writing" is reported and `write` is not
/// called. When `write` fails or the file cannot be written, "Error writing
/// file %s" is reported (with the system's reason for the latter). While the
/// file is replaced its lock (FileLock) is held; when another process holds
/// it, "%s is in use by another process" is reported and nothing is written.
bool SaveStreamToFile(const std::string& path, const StreamWriter& write);

/// How a quiet save ended.
enum class SaveOutcome {
  Saved,
  NotOpened,  ///< the folder cannot take a new file; the writer did not run
  NotWritten,  ///< the writer failed or the file could not be written
  InUse        ///< another process holds the file's lock (a running formulon-cli)
};

/// SaveStreamToFile without its two reports, for callers that tell the user
/// in their own way (autosave uses the status bar). `reason` receives the
/// system's reason when there is one.
SaveOutcome SaveStreamToFileQuietly(const std::string& path, const StreamWriter& write,
                                    std::string* reason = nullptr);
