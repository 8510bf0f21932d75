#pragma once
// What the command line shows while stored formulas are judged anew: a
// project of a thousand results on a goal of millions of points takes
// minutes, and a silent terminal looks hung.

#include <chrono>
#include <cstddef>

#include "document/Document.h"

/// Shows the count of formulas judged on standard error: on a terminal as a
/// progress line redrawn four times a second, otherwise as a line every ten
/// seconds; nothing during the first second. Never stops a revalidation:
/// Ctrl+C ends the program then, before anything is written.
class RevalidationProgress : public RevalidationObserver {
 public:
  explicit RevalidationProgress(bool terminal) : terminal_(terminal) {}
  void Begin(std::size_t total) override;
  bool Continue(std::size_t done) override;
  void End() override;

 private:
  using Clock = std::chrono::steady_clock;
  const bool terminal_;
  std::size_t total_ = 0;
  Clock::time_point started_, next_;
  bool shown_ = false;
};
