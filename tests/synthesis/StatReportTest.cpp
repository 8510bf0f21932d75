#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>

#include "synthesis/PeriodClock.h"
#include "synthesis/StatReport.h"

TEST(StatReport, NumbersAndTimes) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{12, "12"},          {12345, "12.3K"}, {1234567, "1.23M"}, {99.99, "100"},
               {0.5, "0.5"},        {98.7, "98.7"},   {100, "100"},       {999.9, "1e+03"},
               {1e25, "10Y"},       {2e26, "2e+26"},  {0, "0"},           {331, "331"}};
  for (const Case& c : cases) EXPECT_EQ(ReportNumber(c.value), c.text) << c.value;
  EXPECT_EQ(TimeText(3725), "01:02:05");
  EXPECT_EQ(TimeText(90061), "1 01:01:01");
  EXPECT_EQ(TimeText(0), "00:00:00");
}

// The unit changes at each thousand: 1000 is "1K", not "1e+03", a million
// "1M", and so on up the suffixes; past the last one the scientific form
// stays.
TEST(StatReport, NumbersTakeTheNextUnitAtEachThousand) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{999, "999"},    {999.4, "999"},   {1000, "1K"},   {1001, "1K"},       {1499, "1.5K"},
               {999000, "999K"}, {1e6, "1M"},      {1e9, "1G"},    {1e12, "1T"},       {1e24, "1Y"},
               {1e26, "1e+26"}};
  for (const auto& c : cases) EXPECT_EQ(ReportNumber(c.value), c.text) << c.value;
}

TEST(StatReport, PageOfAPeriodAndThreeWorkers) {
  ReportFigures f;
  f.current.processed = 1234567;
  f.current.seconds = 3725;
  f.total = f.current;
  f.currentBest = 0.987;
  f.totalBest = 1.0;
  f.threads.resize(3);
  f.threads[1].fitness = -1;
  f.threads[2].processed = 10;  // 0 seconds: speed 0
  const std::string html = ReportHtml(f, "UTF-8");
  EXPECT_NE(html.find("charset=UTF-8"), std::string::npos);
  EXPECT_NE(html.find(">1.23M<"), std::string::npos);
  EXPECT_NE(html.find(">01:02:05<"), std::string::npos);
  EXPECT_NE(html.find(">331<"), std::string::npos);
  EXPECT_NE(html.find(">98.7%<"), std::string::npos);
  EXPECT_NE(html.find(">100%<"), std::string::npos);
  EXPECT_NE(html.find("Thread 3"), std::string::npos);
  EXPECT_NE(html.find("Thread finished due to the error"), std::string::npos);
  // Two rows of worker tables, the second one cell spanning both columns.
  const size_t last = html.find("Thread 3");
  const size_t cell = html.rfind("<td", html.rfind("<table", last));
  EXPECT_EQ(html.compare(cell, 16, "<td colspan=\"2\" "), 0);
}

TEST(StatReport, ALineNamesTheSearchMethodBetweenPeriodsAndWorkers) {
  Document doc;
  doc.stats.StartPeriod(1);
  const struct {
    std::uint8_t method;
    bool fit;
    const char* line;
  } cases[] = {
      {SynthesisParams::kSearchClassic, true, "Search method: Classic Hill Climbing"},
      {SynthesisParams::kSearchEvolution, true, "Search method: Evolution with Constant Fitting, 350 individuals per thread"},
      {SynthesisParams::kSearchEvolution, false,
       "Search method: Evolution without Constant Fitting, 350 individuals per thread"},
  };
  for (const auto& c : cases) {
    doc.params.searchMethod = c.method;
    doc.params.populationSize = 350;
    doc.params.fitConstants = c.fit ? 1 : 0;
    ReportFigures f;
    ASSERT_TRUE(CollectReport(doc, nullptr, f));
    const std::string html = ReportHtml(f, "UTF-8");
    const size_t at = html.find(std::string(">") + c.line + "<");
    ASSERT_NE(at, std::string::npos) << c.line;
    EXPECT_LT(html.find("Current period"), at);
    EXPECT_GT(html.find("Thread 1"), at);
    EXPECT_EQ(html.find("Search method:", at + 2), std::string::npos);  // one line only
  }
}

TEST(StatReport, CollectAddsTheWorkersLiveCounts) {
  Document doc;
  doc.stats.totalStats.processed = 100;
  doc.stats.currentStats.processed = 5;
  doc.stats.StartPeriod(2);  // total 105, current 0
  doc.stats.Thread(0).processed = 7;
  doc.stats.Thread(1).improvements = 3;
  ReportFigures f;
  ASSERT_TRUE(CollectReport(doc, nullptr, f));
  EXPECT_EQ(f.total.processed, 112u);
  EXPECT_EQ(f.current.processed, 7u);
  EXPECT_EQ(f.current.improvements, 3u);
  ASSERT_EQ(f.threads.size(), 2u);
  EXPECT_EQ(f.threads[0].fitness, -1);  // no worker in the array
}

// The total of all periods holds the current one while it runs: what its
// workers handed in, its seconds so far and what they count right now.
TEST(StatReport, TheTotalHoldsTheUnfinishedPeriod) {
  Document doc;
  doc.stats.totalStats.processed = 100;
  doc.stats.totalStats.seconds = 50;
  doc.stats.totalStats.improvements = 4;
  doc.stats.StartPeriod(1);
  ThreadStats& t = doc.stats.Thread(0);
  t.processed = 7;
  t.improvements = 2;
  t.rangecheckErrors = 1;
  doc.stats.AccumulateThread(0);
  doc.stats.currentStats.seconds = 30;
  t.processed = 3;
  ReportFigures f;
  ASSERT_TRUE(CollectReport(doc, nullptr, f));
  EXPECT_EQ(f.current.processed, 10u);
  EXPECT_EQ(f.total.processed, 110u);
  EXPECT_EQ(f.total.seconds, 80u);
  EXPECT_EQ(f.total.improvements, 6u);
  EXPECT_EQ(f.total.rangecheckErrors, 1u);
  const std::string html = ReportHtml(f, "UTF-8");
  EXPECT_NE(html.find(">00:01:20<"), std::string::npos);
  EXPECT_NE(html.find(">110<"), std::string::npos);
}

// A worker's round restarts with every stored result; its table shows the
// run so far beside the round, so a worker that stores often does not read
// "00:00:00, speed 0".
TEST(StatReport, AWorkerShowsItsRunBesideItsRound) {
  Document doc;
  doc.stats.StartPeriod(1);
  ThreadStats& t = doc.stats.Thread(0);
  t.processed = 90000;
  t.improvements = 40;
  doc.stats.AccumulateThread(0);  // a result was stored: a new round begins
  t.processed = 100;
  t.improvements = 2;
  t.seconds = 0;
  doc.stats.currentStats.seconds = 100;
  ReportFigures f;
  ASSERT_TRUE(CollectReport(doc, nullptr, f));
  ASSERT_EQ(f.threads.size(), 1u);
  EXPECT_EQ(f.threads[0].processed, 100u);
  EXPECT_EQ(f.threads[0].runProcessed, 90100u);
  EXPECT_EQ(f.threads[0].runSeconds, 100u);
  EXPECT_EQ(f.threads[0].runImprovements, 42u);
  EXPECT_EQ(f.current.processed, 90100u);  // counted once in the period
  f.threads[0].fitness = 0.5;
  const std::string html = ReportHtml(f, "UTF-8");
  for (const char* text : {">90.1K<", ">00:01:40<", ">901<", ">42<", ">Round<", ">Run<"})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  // A new run starts its workers' counts anew.
  doc.stats.StartPeriod(1);
  EXPECT_EQ(doc.stats.Thread(0).runProcessed, 0u);
}

// The evolution's refusals between goal points are counted per round, run
// and period, and shown for the evolution only: a classic report is as before.
TEST(StatReport, RefusalsBetweenPointsAreShownForTheEvolution) {
  Document doc;
  doc.stats.StartPeriod(1);
  ThreadStats& t = doc.stats.Thread(0);
  t.calmRejections = 7000;
  doc.stats.AccumulateThread(0);
  t.calmRejections = 300;
  ReportFigures f;
  for (const auto method : {SynthesisParams::kSearchClassic, SynthesisParams::kSearchEvolution}) {
    doc.params.searchMethod = method;
    ASSERT_TRUE(CollectReport(doc, nullptr, f));
    EXPECT_EQ(f.current.calmRejections, 7300u);
    EXPECT_EQ(f.threads[0].calmRejections, 300u);
    EXPECT_EQ(f.threads[0].runCalmRejections, 7300u);
    f.threads[0].fitness = 0.5;
    const std::string html = ReportHtml(f, "UTF-8");
    const bool shown = method == SynthesisParams::kSearchEvolution;
    EXPECT_EQ(html.find("Refused between points:") != std::string::npos, shown);
    EXPECT_EQ(html.find(">7.3K<") != std::string::npos, shown);
  }
  // Kept in the project file's period counters.
  std::stringstream file;
  PeriodStats live;
  ASSERT_TRUE(doc.stats.LiveCurrent(live));
  ASSERT_TRUE(live.Write(file));
  PeriodStats read;
  ASSERT_TRUE(read.Read(file));
  EXPECT_EQ(read.calmRejections, 7300u);
}

TEST(PeriodClock, AJumpCountsTwoSecondsOnly) {
  PeriodClock clock;
  clock.Start();
  EXPECT_EQ(clock.Step(1500), 1u);
  EXPECT_EQ(clock.Step(3600 * 1000), 3u);  // 1.5 s + 2 s
  EXPECT_EQ(clock.Seconds(), 3u);
  EXPECT_LT(clock.Update(), 10u);  // restarted from 3.5 s
  clock.Restore(42);
  EXPECT_TRUE(clock.Paused());
  EXPECT_EQ(clock.Update(), 42u);
}

namespace {

// A steady clock that moves only when the test moves it.
struct HandClock {
  using duration = std::chrono::milliseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<HandClock>;
  static constexpr bool is_steady = true;
  static time_point now() { return time_point(duration(ms)); }
  static inline std::int64_t ms = 0;
};

}  // namespace

// The machine sleeps for an hour in the middle of a run: the period gains two
// seconds for it, and the seconds after the wake-up count one for one; a run
// that stops right after the sleep keeps the same figure at every later update.
TEST(PeriodClock, ASuspendedHourCountsTwoSecondsThenTimeRunsOnNormally) {
  BasicPeriodClock<HandClock> clock;
  clock.Start();
  HandClock::ms += 1500;
  EXPECT_EQ(clock.Update(), 1u);
  HandClock::ms += 3600 * 1000;
  EXPECT_EQ(clock.Update(), 3u);  // 1.5 s + 2 s
  for (int i = 0; i < 4; ++i) {
    HandClock::ms += 500;
    clock.Update();
  }
  EXPECT_EQ(clock.Seconds(), 5u);  // 3.5 s + 2 s

  clock.Start();
  HandClock::ms += 1000;
  HandClock::ms += 3600 * 1000;
  EXPECT_EQ(clock.Stop(), 2u);
  EXPECT_TRUE(clock.Paused());
  HandClock::ms += 60 * 1000;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(clock.Update(), 2u) << "update " << i << " of the stopped clock";
}
