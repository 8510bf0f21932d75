#pragma once
// Several projects with the same goal combined into one: how the results of
// runs on many machines (one project copy per task) come together again.

#include <cstddef>
#include <vector>

#include "document/Document.h"

/// Whether two projects search for the same goal: the same goal settings and,
/// for a goal taken from the grid, the same grid points; for table goals the
/// same table (names, rows and values, y's name too), whatever the settings.
bool SameGoal(const GoalDefinition& a, const GoalDefinition& b);

/// What MergeDocuments did.
struct MergeSummary {
  /// -1 on success; otherwise the index of the first input whose goal differs
  /// from the first input's (nothing was merged then).
  int differentGoal = -1;
  std::size_t results = 0;     ///< results in the merged project
  std::size_t pendings = 0;    ///< pending variants in the merged project
  std::size_t duplicates = 0;  ///< results and pending variants dropped as copies of another
};

/// Fills the new document `out` from `inputs` (at least one). The goal, the
/// parameters and the view settings are the first input's. Every result and
/// pending variant is judged anew against that goal and those parameters;
/// a formula whose tree another one already has is kept once (task copies of
/// one project share its results), as an earlier-period result when either
/// copy was one. Results keep their period: the earlier-period results first,
/// then the current-period ones, each part ordered by fitness, best first,
/// and the ids are given anew from 1 along that order. Pending variants follow
/// each other in input order. The statistics (total and current period) are
/// the sums of the inputs'.
MergeSummary MergeDocuments(const std::vector<Document*>& inputs, Document& out);
