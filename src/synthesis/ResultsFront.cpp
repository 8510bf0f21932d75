/*
 * Sorts the indices of candidates with a number score by size, then score, then fitness, and keeps
 * each one whose score beats the last kept.
 */
#include "synthesis/ResultsFront.h"

#include <algorithm>
#include <cmath>

std::vector<std::size_t> AccuracySizeFront(const std::vector<FrontCandidate>& candidates) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!std::isnan(candidates[i].allScore)) order.push_back(i);
  // Smallest first; within a size the best first; ties keep the given order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const FrontCandidate& p = candidates[a];
    const FrontCandidate& q = candidates[b];
    if (p.size != q.size) return p.size < q.size;
    if (p.allScore != q.allScore) return p.allScore > q.allScore;
    return p.fitness > q.fitness;
  });
  std::vector<std::size_t> front;
  for (std::size_t i : order)
    if (front.empty() || candidates[i].allScore > candidates[front.back()].allScore) front.push_back(i);
  return front;
}
