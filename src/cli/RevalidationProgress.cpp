/*
 * Throttles revalidation progress on stderr: Begin stores the total and sets the first report one
 * second out, and Continue prints only once that time has passed, then waits 250 ms on a terminal
 * or 10 s otherwise, always returning true. End erases a drawn terminal line.
 */
#include "cli/RevalidationProgress.h"

#include <cstdio>

#include "common/Log.h"

void RevalidationProgress::Begin(std::size_t total) {
  total_ = total;
  started_ = Clock::now();
  next_ = started_ + std::chrono::seconds(1);
  shown_ = false;
}

bool RevalidationProgress::Continue(std::size_t done) {
  const Clock::time_point now = Clock::now();
  if (now < next_) return true;
  next_ = now + (terminal_ ? std::chrono::milliseconds(250) : std::chrono::milliseconds(10000));
  const std::string text = Format(Tr("Validating results: %zu of %zu").c_str(), done, total_);
  if (terminal_)
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  shown_ = true;
  return true;
}

void RevalidationProgress::End() {
  // The progress line makes room for what follows.
  if (shown_ && terminal_) std::fprintf(stderr, "\r\033[K");
  shown_ = false;
}
