/*
 * Checks AccuracySizeFront, which returns indices of candidates, ordered by growing size. It keeps
 * the best one of each size, ranked by the second value, then the third, then the earlier index,
 * and only if it beats every smaller size kept. NaN scores never qualify.
 */
#include "synthesis/ResultsFront.h"

#include <gtest/gtest.h>

#include <limits>

// Example: sizes 3, 5, 7 scoring 0.5, 0.7, 0.9 each beat all smaller sizes, giving {1, 2, 0}.
TEST(ResultsFront, KeepsTheBestOfEachSizeThatBeatsEverySmallerOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<FrontCandidate> candidates;
    std::vector<std::size_t> front;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {{5, 0.5, 0.4}}, {0}},
      {"a larger and better one follows a smaller one",
       {{7, 0.9, 0.8}, {3, 0.5, 0.49}, {5, 0.7, 0.69}},
       {1, 2, 0}},
      {"a larger but not better one is left out", {{3, 0.8, 0.79}, {9, 0.8, 0.7}, {11, 0.6, 0.5}}, {0}},
      {"the best of a size, ties by fitness, then the first",
       {{4, 0.5, 0.4}, {4, 0.6, 0.5}, {4, 0.6, 0.55}, {4, 0.6, 0.55}},
       {2}},
      {"no number is never on the front", {{2, nan, 0.0}, {3, 0.1, 0.1}}, {1}},
  };
  for (const auto& c : cases) EXPECT_EQ(AccuracySizeFront(c.candidates), c.front) << c.name;
}
