/*
 * Checks WritePointsText: one "x<tab>y" line per point, with numbers in the global locale's format
 * to 15 significant digits, so 1/3 prints fifteen 3s. It also checks that a PointsReader built
 * under the same locale reads that text back as the same points, including German decimal commas
 * with grouping and exponents under en_US.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "goal/PointsReader.h"
#include "goal/PointsText.h"
#include "support/LocaleScope.h"

namespace {

using Points = std::vector<GoalPoint>;

std::string Write(const Points& points) {
  std::ostringstream out;  // takes the global locale
  EXPECT_TRUE(WritePointsText(out, points));
  return out.str();
}

Points ReadBack(const std::string& text) {
  PointsReader reader;  // the global locale's format
  EXPECT_TRUE(reader.Read(text, "t.txt")) << reader.Error();
  return reader.Points();
}

}  // namespace

TEST(PointsText, WritesXTabYLines) {
  EXPECT_EQ(Write({{0.5, 1}, {2, -3}}), "0.5\t1\n2\t-3\n");
  EXPECT_EQ(Write({{0.1, 1.0 / 3}}), "0.1\t0.333333333333333\n");
  EXPECT_EQ(ReadBack(Write({{1e-20, 123456.789}})), (Points{{1e-20, 123456.789}}));
}

TEST(PointsText, WritesTheRegionalFormatAndReadsItBack) {
  const struct {
    const char* locale;
    Points points;
    const char* text;
  } cases[] = {
      {"de_DE.UTF-8", {{0.5, 2}, {1234.5, -1}}, "0,5\t2\n1.234,5\t-1\n"},
      {"en_US.UTF-8", {{1234.5, 2}, {0.25, 1e20}}, "1,234.5\t2\n0.25\t1e+20\n"},
  };
  for (const auto& c : cases) {
    LocaleScope scope(c.locale);
    REQUIRE_LOCALE(scope);
    EXPECT_EQ(Write(c.points), c.text);
    EXPECT_EQ(ReadBack(c.text), c.points) << c.locale;
  }
}
