/*
 * Opens a path only once fstat shows it is a regular file, then feeds it to a standard istream
 * through a 64 KiB descriptor buffer. InputFile owns the descriptor, the buffer and the stream
 * together, and records why an open failed.
 */
#include "common/SafeOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

#include "common/Log.h"

int OpenRegularFileForReading(const std::string& path, bool* notRegular) {
  if (notRegular) *notRegular = false;
  // A FIFO without a writer would block a plain open; a device may do anything.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    // close may change errno, so the fstat error is saved and put back for the caller.
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (notRegular) *notRegular = true;
    // errno 0 marks the not-regular case; InputFile::Open copies it into sysError_.
    errno = 0;
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK leaves an ordinary blocking descriptor for the stream's reads.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// A read-only stream buffer over a descriptor. A failed read throws, which the
// stream turns into badbit.
class FdReadBuffer final : public std::streambuf {
 public:
  explicit FdReadBuffer(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t n;
    do {
      n = ::read(fd_, data_, sizeof data_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw std::ios_base::failure(std::strerror(errno));
    if (n == 0) return traits_type::eof();
    setg(data_, data_, data_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  char data_[65536];
};

InputFile::InputFile() : stream_(nullptr) {}

InputFile::~InputFile() {
  // The stream is detached before its buffer's descriptor is closed, so it never reads a closed
  // descriptor.
  stream_.rdbuf(nullptr);
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const std::string& path) {
  if (fd_ >= 0) {
    // Reopening detaches and frees the old buffer before its descriptor is closed.
    stream_.rdbuf(nullptr);
    buffer_.reset();
    ::close(fd_);
  }
  fd_ = OpenRegularFileForReading(path, &notRegular_);
  sysError_ = fd_ < 0 ? errno : 0;
  if (fd_ < 0) {
    // The stream stays failed, so reads after a failed Open return nothing.
    stream_.setstate(std::ios::badbit);
    return false;
  }
  buffer_ = std::make_unique<FdReadBuffer>(fd_);
  stream_.rdbuf(buffer_.get());  // also clears the state
  return true;
}

std::string InputFile::ReasonText() const {
  if (notRegular_) return Tr("not a regular file");
  return std::strerror(sysError_);
}
