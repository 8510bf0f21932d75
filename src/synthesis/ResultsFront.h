#pragma once
// The best formula for each size: the accuracy-size Pareto front of the results.

#include <cstddef>
#include <cstdint>
#include <vector>

/// What the front needs to know of one result.
struct FrontCandidate {
  int size;         ///< number of nodes
  double allScore;  ///< score over all points, the accuracy
  double fitness;   ///< breaks ties of equal score
};

/// Indices into `candidates` of the results on the front, smallest size
/// first: a result is on it when its all-point score is higher than that of
/// every smaller result, and it is the best of its size (highest score, then
/// highest fitness, then the earliest). A score that is not a number is never
/// on the front.
std::vector<std::size_t> AccuracySizeFront(const std::vector<FrontCandidate>& candidates);
