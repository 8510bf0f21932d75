#pragma once
// Opening files for reading without ever blocking on something that is not a
// file: a FIFO, a device or a folder named as a project or points file is
// refused at once instead of hanging the program.

#include <istream>
#include <memory>
#include <string>

/// Opens `path` for reading only when it is a regular file (after following
/// symbolic links). The open itself does not wait (O_NONBLOCK, cleared once
/// the descriptor is known to be a regular file). Returns the descriptor, or
/// -1 with errno set; `notRegular` (when given) tells that the path exists but
/// names something other than a regular file (errno is then 0).
int OpenRegularFileForReading(const std::string& path, bool* notRegular = nullptr);

class FdReadBuffer;

/// A regular file opened for reading through a standard input stream. The
/// stream takes the global locale at construction (as std::ifstream does), so
/// number reading follows the user's regional format. A read error of the
/// system sets the stream's badbit.
class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Opens `path`; see OpenRegularFileForReading. False when it cannot be opened.
  bool Open(const std::string& path);
  std::istream& Stream() { return stream_; }

  /// Why Open failed: the errno value, or 0 when the path is not a regular file.
  int SysError() const { return sysError_; }
  bool NotRegularFile() const { return notRegular_; }
  /// The reason as text for a message: the system's description of the error,
  /// or "not a regular file" (translated).
  std::string ReasonText() const;

 private:
  int fd_ = -1;
  int sysError_ = 0;
  bool notRegular_ = false;
  std::unique_ptr<FdReadBuffer> buffer_;
  std::istream stream_;
};
