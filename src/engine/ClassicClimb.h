#pragma once
// The classic search: a hill climber with restarts. It takes a pending
// variant or grows a fresh one, keeps every mutation that improves the
// fitness, stores the variant as a result when progress stops, and starts
// over, until it is asked to stop.

#include "engine/SearchFrame.h"

class ClassicClimb : public SearchMethod {
 public:
  explicit ClassicClimb(SearchFrame& frame) : f_(frame) {}
  void Run() override;

 private:
  SearchFrame& f_;
};
