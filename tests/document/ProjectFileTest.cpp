/*
 * Checks reading and writing of project files. It covers the byte layout of the goal, table,
 * results and method sections, the version-word rule, and refusal of damaged, cut or padded input
 * with the exact messages a CaptureReporter collects. It also covers saving to disk that never
 * leaves a half-written file. Most tests fill a Document with FillProject or FillTableProject,
 * turn it into a string with Write, and read that string into a fresh Document with Read. Several
 * tests fork a child process, either to cap its address space or to kill it during a save, and
 * work in temporary folders under /tmp that they remove at the end.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "common/AtomicFile.h"
#include "common/BinaryIO.h"
#include "document/ProjectFile.h"
#include "expr/Compiler.h"
#include "goal/GoalSection.h"
#include "goal/TableSection.h"
#include "support/CaptureReporter.h"

namespace {

// Each int is cut to a char, so 0xff becomes the byte 255; tests use this to spell out
// little-endian fields byte by byte.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// A formula that does not compile adds a non-fatal failure naming the text, and the tree is
// returned unchanged.
std::unique_ptr<ElHolder> Formula(Document& doc, const char* text) {
  Compiler c;
  auto tree = c.Compile(text, doc.variables);
  EXPECT_NE(tree, nullptr) << text;
  return tree;
}

// A project with a built goal, results of two periods, pending variants and statistics.
void FillProject(Document& doc) {
  // The goal is built here, so Write stores a built goal and FullProjectRoundTrip can check
  // goalBuilt after reading.
  doc.goal.settings = GoalSettings::Expression("x^2", 0, 2, 5, 1);
  doc.goal.InputChanged();
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  doc.params.roundingPlaces = 3;
  AddVariant(doc, *Formula(doc, "x*x"));
  AddVariant(doc, *Formula(doc, "x+1"));
  // StartPeriod turns the two results already added into the previous period, so a round trip can
  // check previousCount 2 and a first current result with id 3.
  doc.results.StartPeriod();
  AddVariant(doc, *Formula(doc, "x*2-1"));
  for (const char* text : {"sin(x)", "x^3"}) {
    auto p = std::make_unique<PendingVariant>();
    // elapsedMs and mutations are set after Setup. mutations has a bit above the low 32, so
    // reading it back shows that all 64 bits are kept.
    p->Setup(doc.goal.GetGoal(true), &doc.variables, 3, 0, 0.01, Formula(doc, text).get(), true);
    p->elapsedMs = 1234;
    p->mutations = 0x100000001ull;
    doc.pendings.Append(std::move(p));
  }
  // The statistics and followBest differ from a fresh Document, so the round trip proves they are
  // stored and not just left at their defaults.
  doc.stats.totalStats.processed = 1000;
  doc.stats.currentStats.processed = 77;
  doc.stats.currentStats.seconds = 12;
  doc.view.followBest = true;
}

// Besides returning the bytes, WriteDocument clears doc.modified, as FullProjectRoundTrip checks.
// A failed write is a non-fatal failure, and the bytes written so far are still returned.
std::string Write(Document& doc) {
  std::ostringstream out;
  EXPECT_TRUE(WriteDocument(out, doc));
  return out.str();
}

// The whole file is in memory, so "end of file" here means the end of this string.
bool Read(const std::string& bytes, Document& doc) {
  std::istringstream in(bytes);
  return ReadDocument(in, doc);
}

// Walks the results list from Head through next, so the order is the order in which the store
// holds its entries.
std::vector<std::string> Texts(const ResultsStore& s) {
  std::vector<std::string> out;
  for (ResultEntry* e = s.Head(); e; e = e->next) out.push_back(e->variant->Text());
  return out;
}

// Offsets of the sections of a file written by Write, for corrupting them.
struct Layout {
  size_t results, pendings;
};

}  // namespace

// The grid point is set before GetGoal, so the section written below holds both the point and the
// built goal.
TEST(ProjectFile, GoalSectionLayout) {
  VariableTable t("x");
  GoalDefinition goal(t);
  goal.settings = GoalSettings::Expression("x^2", 0, 2, 3, 1);
  goal.gridPoints = {{1, -2}};
  ASSERT_NE(goal.GetGoal(true), nullptr);
  std::ostringstream out;
  ASSERT_TRUE(WriteGoalSection(out, goal));
  EXPECT_EQ(out.str(), Bytes({0x54, 1, 0, 0, 0,                             // one grid point
                              0, 0, 0, 0, 0, 0, 0xf0, 0x3f,                 // x = 1
                              0, 0, 0, 0, 0, 0, 0, 0xc0,                    // y = -2
                              1, 1,                                         // built, expression source
                              3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // count, apcf, interpolation twice
                              0, 0, 0, 0, 0, 0, 0, 0,                       // min 0
                              0, 0, 0, 0, 0, 0, 0, 0x40,                    // max 2
                              4, 0, 0, 0, 'x', '^', '2', 0}));

  // Read back: the goal is built again at once.
  VariableTable t2("x");
  GoalDefinition back(t2);
  std::istringstream in(out.str());
  // The second argument is the file version, 0x11, that the section is read as.
  ASSERT_TRUE(ReadGoalSection(in, 0x11, back));
  EXPECT_TRUE(back.goalBuilt);
  EXPECT_FALSE(back.goalChanged);
  EXPECT_EQ(back.settings, goal.settings);
  EXPECT_EQ(back.gridPoints, goal.gridPoints);
  // A count of 3 over [0, 2] puts x at 0, 1 and 2, so x^2 gives 0, 1 and 4. The goal is rebuilt
  // while the section is read.
  EXPECT_EQ(back.Data().y, (std::vector<double>{0, 1, 4}));
}

TEST(ProjectFile, GoalSectionRefusesBadData) {
  VariableTable t("x");
  GoalDefinition goal(t);
  std::ostringstream out;
  WriteGoalSection(out, goal);
  const std::string good = out.str();
  CaptureReporter log;
  {
    // Only the first byte, the marker, differs from a good section.
    std::istringstream in("\x55" + good.substr(1));
    EXPECT_FALSE(ReadGoalSection(in, 0x11, goal));
  }
  {
    // Two billion points announced, none there: an "End of file", no big allocation.
    std::istringstream in(Bytes({0x54, 0xff, 0xff, 0xff, 0x7f, 1, 2, 3}));
    EXPECT_FALSE(ReadGoalSection(in, 0x11, goal));
    // The failed read leaves the grid points as they were before, a single {0, 0}, and never a
    // partly read list.
    EXPECT_EQ(goal.gridPoints, (std::vector<GoalPoint>{{0, 0}}));
  }
  {
    // The word 0xffffffff read as int32 is -1. The log check at the end shows this case adds no
    // Error message.
    std::istringstream in(Bytes({0x54, 0xff, 0xff, 0xff, 0xff}));  // negative count
    EXPECT_FALSE(ReadGoalSection(in, 0x11, goal));
  }
  {
    // A text length of 2 GiB with three bytes behind it.
    std::string bytes = good.substr(0, good.size() - 5) + Bytes({0xff, 0xff, 0xff, 0x7f, 'a', 'b', 'c'});
    std::istringstream in(bytes);
    EXPECT_FALSE(ReadGoalSection(in, 0x11, goal));
  }
  // Four refusals give only two Error messages: the negative count and the oversized text length
  // are refused without a message of their own.
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Wrong GoalPanel marker", "End of file"}));
}

TEST(ProjectFile, FullProjectRoundTrip) {
  Document doc;
  FillProject(doc);
  const std::string bytes = Write(doc);
  EXPECT_FALSE(doc.modified);
  // The version word 0x11 comes first as a little-endian int32. The byte after it begins the
  // params section.
  EXPECT_EQ(bytes.substr(0, 4), Bytes({0x11, 0, 0, 0}));
  EXPECT_EQ(bytes[4], 0x10);
  // The file ends with the view section, whose flags are the last two bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 3), Bytes({0x65, 1, 1}));

  Document back;
  ASSERT_TRUE(Read(bytes, back));
  EXPECT_EQ(back.params, doc.params);
  EXPECT_EQ(Texts(back.results), (std::vector<std::string>{"x*x", "x+1", "x*2-1"}));
  // Ids 1 to 3 were given out, so nextId is 4, the id the next result will get.
  EXPECT_EQ(back.results.previousCount, 2u);
  EXPECT_EQ(back.results.nextId, 4u);
  ASSERT_NE(back.results.FirstCurrent(), nullptr);
  EXPECT_EQ(back.results.FirstCurrent()->id, 3u);
  // Revalidated against the goal rebuilt from the file.
  EXPECT_DOUBLE_EQ(back.results.Head()->variant->fitness, doc.results.Head()->variant->GetFitness());
  EXPECT_FALSE(back.results.Head()->variant->allDirty);
  // Results read back point at the new document's variable table, not at the table of the document
  // that was written.
  EXPECT_EQ(back.results.Head()->variant->variables, &back.variables);
  EXPECT_DOUBLE_EQ(back.results.previousBest, doc.results.previousBest);
  EXPECT_EQ(back.results.previousBestIndex, 0);
  EXPECT_FALSE(back.revalidationNeeded);
  ASSERT_EQ(back.pendings.Count(), 2u);
  const PendingVariant& p = *back.pendings.All().front();
  EXPECT_EQ(p.Text(), "sin(x)");
  EXPECT_EQ(p.elapsedMs, 1234u);
  EXPECT_EQ(p.mutations, 0x100000001ull);
  EXPECT_EQ(back.stats.totalStats.processed, 1000u);
  EXPECT_EQ(back.stats.currentStats.processed, 77u);
  EXPECT_TRUE(back.goal.goalBuilt);
  EXPECT_EQ(back.goal.settings, doc.goal.settings);
  EXPECT_TRUE(back.view.followBest);
  EXPECT_TRUE(back.view.sortByFitness);
  // Written again, the file is the same byte for byte.
  EXPECT_EQ(Write(back), bytes);
}

TEST(ProjectFile, VersionRule) {
  Document doc;
  // The body is everything after the version word of an empty project, so only the version word
  // changes from case to case.
  const std::string body = Write(doc).substr(4);
  const struct {
    std::string word;
    bool accepted;
    const char* message;
  } cases[] = {
      {Bytes({0x12, 0, 0, 0}), true, nullptr},
      {Bytes({0x05, 0, 0, 0}), true, nullptr},
      {Bytes({0x13, 0, 0, 0}), false, nullptr},  // accepted, but the method section is missing
      {Bytes({0x14, 0, 0, 0}), false, nullptr},  // accepted, but the method and table sections are missing
      {Bytes({0x15, 0, 0, 0}), false, "Project can be opened only by higher version program (Formulon version 1.5 or above)"},
      {Bytes({0x20, 0, 0, 0}), false, "Project can be opened only by higher version program (Formulon version 2.0 or above)"},
      {Bytes({0xf1, 0, 0, 0}), false, "Project can be opened only by higher version program (Formulon version 15.1 or above)"},
      // No version of the program: the first bytes of a text file, a word too large, a negative one.
      {"1 2\n", false, "The file is not a project file"},
      {Bytes({0x00, 0x01, 0, 0}), false, "The file is not a project file"},
      {Bytes({0x11, 0, 0, 0x80}), false, "The file is not a project file"},
  };
  // The cases show the rule. Words up to 0x12 read a classic body. 0x13 and 0x14 expect sections
  // this body lacks. 0x15 to 0xf1 name a higher program version whose major and minor are the two
  // hex digits, so 0xf1 gives 15.1. Text, 65536 and negative words are not project files.
  for (const auto& c : cases) {
    Document d;
    CaptureReporter log;
    EXPECT_EQ(Read(c.word + body, d), c.accepted) << c.word;
    // Cases without a message do not check the log, so their reason for failing is not pinned down
    // here.
    if (c.message) {
      EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.message});
    }
  }
}

TEST(ProjectFile, AClassicProjectIsWrittenAsEarlierVersionsWroteIt) {
  Document doc;
  FillProject(doc);
  // Settings of the other method do not matter while the classic one is chosen.
  doc.params.populationSize = 999;
  doc.params.fitConstants = 0;
  doc.params.maxElements = 7;
  const std::string bytes = Write(doc);
  // The version word 0x11 and the six sections as their own writers write them.
  std::ostringstream sections;
  // The expected file is built from the section writers themselves, so the test checks their order
  // and framing rather than their contents.
  ASSERT_TRUE(bin::Put(sections, std::int32_t{0x11}) && doc.params.WriteSection(sections) &&
              doc.results.WriteSection(sections) && doc.pendings.WriteSection(sections) &&
              doc.stats.WriteSection(sections) && WriteGoalSection(sections, doc.goal));
  // These three bytes are the view section, followed by nothing: a classic file has no method
  // section.
  sections << Bytes({0x65, 1, 1});
  EXPECT_EQ(bytes, sections.str());
  // The params section is 34 bytes long and starts right after the 4-byte version word.
  EXPECT_EQ(bytes.substr(4, 34), [&] {
    std::ostringstream p;
    doc.params.WriteSection(p);
    return p.str();
  }());
  // Read back, the settings of the other method are the defaults.
  Document back;
  // The target starts with evolution settings, so a successful read must overwrite them and not
  // merge with them.
  back.params.searchMethod = SynthesisParams::kSearchEvolution;
  back.params.populationSize = 55;
  ASSERT_TRUE(Read(bytes, back));
  SynthesisParams expected = doc.params;
  // ResetMethod puts the method settings back to their defaults. A classic file carries none, so
  // reading it gives exactly these defaults.
  expected.ResetMethod();
  EXPECT_EQ(back.params, expected);
}

TEST(ProjectFile, AnEvolutionProjectCarriesTheMethodSection) {
  Document doc;
  FillProject(doc);
  const std::string classic = Write(doc);
  doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  doc.params.populationSize = 1000;
  doc.params.fitConstants = 0;
  doc.params.maxElements = 64;
  const std::string bytes = Write(doc);
  // Version 1.3, the same six sections, then marker, method, population,
  // fitting flag and maximal elements.
  EXPECT_EQ(bytes, Bytes({0x13, 0, 0, 0}) + classic.substr(4) + Bytes({0x76, 1, 0xe8, 3, 0, 0, 0, 64, 0, 0, 0}));
  Document back;
  ASSERT_TRUE(Read(bytes, back));
  // The version read is kept in the document as 0x13.
  EXPECT_EQ(back.version, 0x13);
  EXPECT_EQ(back.params, doc.params);
  EXPECT_EQ(Texts(back.results), (std::vector<std::string>{"x*x", "x+1", "x*2-1"}));
  EXPECT_EQ(Write(back), bytes);
  // Back to the classic method: the earlier format again.
  back.params.searchMethod = SynthesisParams::kSearchClassic;
  // The writer picks the format from the method in use, so switching back drops both the method
  // section and the 1.3 version word.
  EXPECT_EQ(Write(back), classic);

  // A 1.3 file whose method section is wrong is refused with the reason; so is
  // anything after the section, or the section in a file of an earlier version.
  const size_t at = classic.size();
  // Overwrites bytes of the method section, starting at the given offset within it: 0 is the
  // marker, 1 the method, 2 to 5 the population, 6 the flag and 7 to 10 the maximal elements.
  auto patched = [&](size_t offset, std::initializer_list<int> b) {
    std::string s = bytes;
    for (int c : b) s[at + offset++] = static_cast<char>(c);
    return s;
  };
  // The bytes 00 00 01 00 at offset 7 read as 65536. A file cut by one byte, padded by one zero
  // byte, or a 0x11 file with a method section is refused with no Error message.
  const struct {
    std::string bytes;
    std::vector<std::string> errors;
  } cases[] = {
      {patched(0, {0x65}), {"Wrong SearchMethod marker"}},
      {patched(1, {7}), {"Unknown search method 7"}},
      {patched(2, {5, 0, 0, 0}), {"Population size 5 is out of range (10 to 100000)"}},
      {patched(6, {3}), {"Constant fitting flag 3 is neither 0 nor 1"}},
      {patched(7, {0, 0, 1, 0}), {"Maximal elements 65536 is out of range (5 to 1000)"}},
      {bytes.substr(0, bytes.size() - 1), {}},
      {bytes + std::string(1, '\0'), {}},
      {classic + bytes.substr(at), {}},
  };
  for (const auto& c : cases) {
    // Each case is labelled by its first expected message, or by "no message" when none is
    // expected.
    SCOPED_TRACE(c.errors.empty() ? std::string("no message") : c.errors.front());
    Document d;
    CaptureReporter log;
    EXPECT_FALSE(Read(c.bytes, d));
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
  }
}

namespace {

// y = t * speed + mass over six rows.
GoalTable ForceTable() {
  // t is the first name, speed the second and mass the third. For example, row 1 gives 1 * 0.5 + 1
  // = 1.5 and row 3 gives 3 * -1 + 1 = -2.
  GoalTable t;
  t.names = {"t", "speed", "mass"};
  t.columns = {{0, 1, 2, 3, 4, 5}, {1, 0.5, 2, -1, 3, 2.5}, {3, 1, 4, 1, 5, 9}};
  t.yName = "force";
  for (std::size_t row = 0; row < 6; ++row) t.y.push_back(t.columns[0][row] * t.columns[1][row] + t.columns[2][row]);
  return t;
}

// A table project with a built goal, results of two periods and pending
// variants that read every column.
void FillTableProject(Document& doc) {
  // SetTable returns an empty string on success. The document's variables then become t, speed and
  // mass, as TableProjectRoundTrip checks.
  ASSERT_EQ(doc.goal.SetTable(ForceTable()), "");
  ASSERT_NE(doc.goal.GetGoal(true), nullptr);
  AddVariant(doc, *Formula(doc, "t*speed+mass"));
  AddVariant(doc, *Formula(doc, "t+speed"));
  doc.results.StartPeriod();
  AddVariant(doc, *Formula(doc, "sin(speed)*mass"));
  for (const char* text : {"mass-t", "speed^2"}) {
    auto p = std::make_unique<PendingVariant>();
    p->Setup(doc.goal.GetGoal(true), &doc.variables, -1, 0, 0.01, Formula(doc, text).get(), true);
    p->elapsedMs = 99;
    doc.pendings.Append(std::move(p));
  }
  // Only the total statistics are set, and only for the round-trip comparison.
  doc.stats.totalStats.processed = 500;
}

// Collects the texts in list order, so tests can check which pendings were written and in what
// order.
std::vector<std::string> PendingTexts(const PendingList& list) {
  std::vector<std::string> out;
  for (const auto& p : list.All()) out.push_back(p->Text());
  return out;
}

// A failed write adds a non-fatal failure and still returns what was written.
std::string TableSection(const GoalDefinition& goal) {
  std::ostringstream out;
  EXPECT_TRUE(WriteTableSection(out, goal));
  return out.str();
}

// A table section field by field, free to break every rule.
struct TableFields {
  // The default marker and built flag match a good section, so an unspoiled TableFields writes the
  // writer's own bytes.
  int marker = 0x87;
  int built = 1;
  std::vector<std::string> names;
  // y is the last column, so Bytes writes the inputs and then y, one after the other.
  std::vector<std::vector<double>> columns;  // the inputs, then y
  std::uint32_t rows = 0;
  std::string yName;
  // When set, this replaces the length word before the output name, so the length can disagree
  // with the name itself.
  std::optional<std::int32_t> yLength;  // the name's own length unless set

  // Copies the table and appends y as the last column. The row count is taken from the table, so
  // the spoil functions can change it on its own.
  static TableFields Of(const GoalTable& t) {
    TableFields f;
    f.names = t.names;
    f.columns = t.columns;
    f.columns.push_back(t.y);
    f.rows = static_cast<std::uint32_t>(t.Rows());
    f.yName = t.yName;
    return f;
  }
  // Writes every field as given, without any check. The name count comes from names alone, so
  // names and columns can disagree.
  std::string Bytes() const {
    std::ostringstream out;
    bin::Put<std::uint8_t>(out, static_cast<std::uint8_t>(marker));
    bin::Put<std::uint8_t>(out, static_cast<std::uint8_t>(built));
    bin::Put(out, static_cast<std::int32_t>(names.size()));
    for (const std::string& name : names) {
      bin::Put(out, static_cast<std::int32_t>(name.size()));
      out << name;
    }
    bin::Put(out, rows);
    for (const auto& column : columns)
      for (double v : column) bin::Put(out, v);
    bin::Put(out, yLength.value_or(static_cast<std::int32_t>(yName.size())));
    out << yName;
    return out.str();
  }
};

// Whether reading `bytes` fails with "End of file" alone in a child process
// whose address space may grow by no more than `growth` bytes (not measured
// under a sanitizer, whose allocator needs room of its own).
bool RefusedAtEndOfFileWithin(const std::string& bytes, std::size_t growth) {
  bool sanitized = false;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  sanitized = true;
#endif
#endif
  // The address-space limit is set in a forked child, so the test process itself keeps its normal
  // limits.
  const pid_t pid = fork();
  if (pid == 0) {
    Document doc;
    CaptureReporter log;
    if (!sanitized) {
      long pages = 0;
      // The first field of /proc/self/statm is the total program size in pages. If it cannot be
      // read, the child exits with 2, which the parent counts as a failure.
      FILE* statm = std::fopen("/proc/self/statm", "r");
      if (!statm || std::fscanf(statm, "%ld", &pages) != 1) _exit(2);
      std::fclose(statm);
      // For example, 10,000 pages of 4096 bytes plus a growth of 32 MiB gives 40,960,000 +
      // 33,554,432 bytes.
      const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + growth;
      const struct rlimit r = {limit, limit};
      // Soft and hard limits are both set, so allocations beyond the limit fail inside the read
      // instead of growing the process.
      if (setrlimit(RLIMIT_AS, &r) != 0) _exit(2);
    }
    const bool read = Read(bytes, doc);
    // _exit skips the gtest teardown in the child. Exit code 0 means the read failed with exactly
    // one Error message, "End of file".
    _exit(!read && log.Texts(LogLevel::Error) == std::vector<std::string>{"End of file"} ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal, for example when an allocation fails under the limit and is not
  // handled, counts as not refused.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The section's layout: marker, built flag, names, row count, the input
// columns one after the other, y and y's name. Read back, the table and the
// flag are the same.
TEST(ProjectFile, TableSectionLayout) {
  // Both states of the built flag are written, and each must be read back as it was.
  for (bool built : {false, true}) {
    SCOPED_TRACE(built ? "built" : "not built");
    VariableTable vars("x");
    GoalDefinition goal(vars);
    GoalTable t;
    t.names = {"a", "b"};
    t.columns = {{1, 2}, {3, 4}};
    t.y = {5, 6};
    t.yName = "y";
    ASSERT_EQ(goal.SetTable(t), "");
    if (built) {
      // SetTable alone leaves the goal unbuilt; MakeGoal(true) builds it, and the flag byte shows
      // which state it is in.
      ASSERT_TRUE(goal.MakeGoal(true));
    }
    const std::string bytes = TableSection(goal);
    EXPECT_EQ(bytes, Bytes({0x87, built ? 1 : 0,
                            2, 0, 0, 0,                     // two input columns
                            1, 0, 0, 0, 'a', 1, 0, 0, 0, 'b',  // their names
                            2, 0, 0, 0,                     // two rows
                            0, 0, 0, 0, 0, 0, 0xf0, 0x3f,   // a: 1
                            0, 0, 0, 0, 0, 0, 0, 0x40,      //    2
                            0, 0, 0, 0, 0, 0, 0x08, 0x40,   // b: 3
                            0, 0, 0, 0, 0, 0, 0x10, 0x40,   //    4
                            0, 0, 0, 0, 0, 0, 0x14, 0x40,   // y: 5
                            0, 0, 0, 0, 0, 0, 0x18, 0x40,   //    6
                            1, 0, 0, 0, 'y'}));
    GoalTable back;
    // The flag starts opposite to the expected value, so a reader that left it untouched would
    // fail the check.
    bool backBuilt = !built;
    std::istringstream in(bytes);
    ASSERT_TRUE(ReadTableSection(in, back, backBuilt));
    EXPECT_EQ(back, t);
    EXPECT_EQ(backBuilt, built);
  }
}

// A table project is version 1.4: the six sections, the method section for
// either method, then the table. Everything comes back, the formulas over
// several variables included, and writes again byte for byte.
TEST(ProjectFile, TableProjectRoundTrip) {
  // A table project is version 0x14 whether the classic or the evolution method is chosen.
  for (std::uint8_t method : {SynthesisParams::kSearchClassic, SynthesisParams::kSearchEvolution}) {
    SCOPED_TRACE(static_cast<int>(method));
    Document doc;
    FillTableProject(doc);
    doc.params.searchMethod = method;
    doc.params.populationSize = 300;
    // goalChanged is set here so the check below can show that writing clears it.
    doc.goal.goalChanged = true;
    const std::string bytes = Write(doc);
    EXPECT_FALSE(doc.goal.goalChanged);
    EXPECT_EQ(bytes.substr(0, 4), Bytes({0x14, 0, 0, 0}));
    // The goal section holds the default goal; the method section and the table follow the view section.
    std::ostringstream tail;
    VariableTable unused("x");
    GoalDefinition defaultGoal(unused);
    ASSERT_TRUE(WriteGoalSection(tail, defaultGoal));
    tail << Bytes({0x65, 1, 0});
    ASSERT_TRUE(doc.params.WriteMethodSection(tail));
    tail << TableSection(doc.goal);
    // The size check comes before substr, so a short file fails here instead of throwing.
    ASSERT_GE(bytes.size(), tail.str().size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.str().size()), tail.str());

    Document back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(back.version, 0x14);
    EXPECT_EQ(back.params, doc.params);
    EXPECT_TRUE(back.goal.IsTable());
    EXPECT_EQ(back.goal.Table(), doc.goal.Table());
    // Reading a table file replaces the variables with the table's column names, in column order.
    EXPECT_EQ(back.variables.Names(), (std::vector<std::string>{"t", "speed", "mass"}));
    EXPECT_TRUE(back.goal.goalBuilt);
    EXPECT_FALSE(back.goal.goalChanged);
    EXPECT_EQ(back.goal.Data().ColumnCount(), 3u);
    EXPECT_EQ(Texts(back.results), (std::vector<std::string>{"t*speed+mass", "t+speed", "sin(speed)*mass"}));
    EXPECT_EQ(back.results.previousCount, 2u);
    EXPECT_EQ(PendingTexts(back.pendings), (std::vector<std::string>{"mass-t", "speed^2"}));
    EXPECT_EQ(back.pendings.All().front()->elapsedMs, 99u);
    // Judged again against the table read: the exact formula scores as before.
    EXPECT_EQ(back.results.Head()->variant->GetFitness(), doc.results.Head()->variant->GetFitness());
    // t+speed misses y on most rows, so it must score lower than the exact formula.
    EXPECT_GT(back.results.Head()->variant->GetFitness(), back.results.Head()->next->variant->GetFitness());
    EXPECT_EQ(Write(back), bytes);
  }
}

// A one-variable project is written as before, whether or not it had a table
// once: version 1.1 (1.3 with the evolution) and no table section.
TEST(ProjectFile, AProjectWithoutATableKeepsItsFormat) {
  for (std::uint8_t method : {SynthesisParams::kSearchClassic, SynthesisParams::kSearchEvolution}) {
    SCOPED_TRACE(static_cast<int>(method));
    Document doc;
    FillProject(doc);
    doc.params.searchMethod = method;
    const std::string bytes = Write(doc);
    const bool classic = method == SynthesisParams::kSearchClassic;
    EXPECT_EQ(bytes.substr(0, 4), Bytes({classic ? 0x11 : 0x13, 0, 0, 0}));
    std::ostringstream methodSection;
    doc.params.WriteMethodSection(methodSection);
    // In a classic file the view section is the last three bytes. In an evolution file it sits
    // just before the method section.
    EXPECT_EQ(bytes.substr(bytes.size() - (classic ? 3 : 3 + methodSection.str().size()), 3), Bytes({0x65, 1, 1}));
    // Through a table and back to the one variable x: the same bytes.
    GoalTable t = ForceTable();
    // The first column is named x, so the results over x stay valid while the table is set.
    t.names = {"x", "z", "w"};
    ASSERT_EQ(doc.goal.SetTable(t), "");
    ASSERT_NE(doc.goal.GetGoal(true), nullptr);
    // An empty GoalTable takes the goal back to the one variable x, and the file it gives must not
    // differ from one written before any table.
    ASSERT_EQ(doc.goal.SetTable(GoalTable()), "");
    ASSERT_NE(doc.goal.GetGoal(true), nullptr);
    EXPECT_EQ(Write(doc), bytes);
  }
}

// Whatever is wrong with the table section, or with the stored formulas
// against it, is refused with the reason; a row count that the file does not
// back ends at its end without a big allocation.
TEST(ProjectFile, DamagedTablesAreRefused) {
  Document doc;
  FillTableProject(doc);
  const std::string bytes = Write(doc);
  const std::string good = TableSection(doc.goal);
  // The hand-built fields give exactly the writer's bytes, so each spoil function below changes
  // only the field it names.
  ASSERT_EQ(TableFields::Of(doc.goal.Table()).Bytes(), good);
  // Everything before the table section: the version word and the other sections of the table
  // project.
  const std::string prefix = bytes.substr(0, bytes.size() - good.size());
  // The same project without its results: only a pending variant reads mass.
  doc.results.Clear();
  const std::string withoutResults = Write(doc);
  const std::string pendingsOnly = withoutResults.substr(0, withoutResults.size() - good.size());
  const std::string damaged = "The table in the project file is damaged: ";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Messages count names and rows from 1. A NaN at columns[1][2] is reported as row 3 of "speed",
  // and -HUGE_VAL at columns[3][0], the y column, as row 1 of "force".
  struct Case {
    const char* what;
    std::function<void(TableFields&)> spoil;
    std::vector<std::string> errors;
    bool withoutResults = false;
  };
  const Case cases[] = {
      {"one input column", [](TableFields& f) { f.names.resize(1); f.columns.erase(f.columns.begin() + 1, f.columns.begin() + 3); },
       {damaged + "The number of input columns 1 is out of range (2 to 16)"}},
      {"17 input columns",
       [](TableFields& f) {
         // Names are added but no columns, and the count check refuses the section before any
         // column is read.
         for (int i = 3; i < 17; ++i) f.names.push_back("v" + std::to_string(i));
       },
       {damaged + "The number of input columns 17 is out of range (2 to 16)"}},
      {"empty name", [](TableFields& f) { f.names[0].clear(); }, {damaged + "The length 0 of name 1 is out of range (1 to 30)"}},
      {"name too long", [](TableFields& f) { f.names[1] = std::string(31, 'v'); },
       {damaged + "The length 31 of name 2 is out of range (1 to 30)"}},
      {"bad name", [](TableFields& f) { f.names[1] = "2b"; },
       {damaged + "The variable name \"2b\" must begin with a letter or \"_\""}},
      {"function name", [](TableFields& f) { f.names[2] = "sqrt"; },
       {damaged + "\"sqrt\" cannot name a variable: formulas read it as a function or a number"}},
      {"duplicate names", [](TableFields& f) { f.names[2] = "t"; }, {damaged + "The variable name \"t\" is used twice"}},
      {"one row", [](TableFields& f) { f.rows = 1; }, {damaged + "The number of rows 1 is out of range (2 to 10000000)"}},
      {"too many rows", [](TableFields& f) { f.rows = 10000001; },
       {damaged + "The number of rows 10000001 is out of range (2 to 10000000)"}},
      {"more rows than the file holds", [](TableFields& f) { f.rows = 10000000; }, {"End of file"}},
      {"NaN input", [nan](TableFields& f) { f.columns[1][2] = nan; },
       {damaged + "Row 3 of column \"speed\" is not a finite number"}},
      {"infinite y", [](TableFields& f) { f.columns[3][0] = -HUGE_VAL; },
       {damaged + "Row 1 of column \"force\" is not a finite number"}},
      {"built flag 2", [](TableFields& f) { f.built = 2; }, {damaged + "The built flag 2 is neither 0 nor 1"}},
      {"negative name length", [](TableFields& f) { f.yLength = -5; },
       {damaged + "The length -5 of the output name is negative"}},
      {"y name beyond the end", [](TableFields& f) { f.yLength = 0x7fffffff; }, {}},
      {"wrong marker", [](TableFields& f) { f.marker = 0x54; }, {"Wrong Table marker"}},
      {"a result reads a variable beyond the table",
       [](TableFields& f) { f.names.pop_back(); f.columns.erase(f.columns.begin() + 2); },
       {"Result 1 reads input variable 3, but the table has only 2 input columns"}},
      {"a pending variant reads a variable beyond the table",
       [](TableFields& f) { f.names.pop_back(); f.columns.erase(f.columns.begin() + 2); },
       {"Pending variant 1 reads input variable 3, but the table has only 2 input columns"}, true},
  };
  // Each case spoils a fresh copy of the fields of ForceTable, so the cases do not affect each
  // other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableFields fields = TableFields::Of(ForceTable());
    c.spoil(fields);
    Document d;
    CaptureReporter log;
    // The pending-only prefix is used only for cases that need no result to read the dropped
    // variable.
    EXPECT_FALSE(Read((c.withoutResults ? pendingsOnly : prefix) + fields.Bytes(), d));
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
  }
  // 10,000,000 rows of three inputs plus y would take 4 * 10,000,000 * 8 = 320,000,000 bytes,
  // nearly ten times the 33,554,432 bytes the child may grow by.
  TableFields huge = TableFields::Of(ForceTable());
  huge.rows = 10000000;
  EXPECT_TRUE(RefusedAtEndOfFileWithin(prefix + huge.Bytes(), 32u << 20));

  // Short files, one byte too many, and a file without the table section.
  const struct {
    std::string bytes;
    std::vector<std::string> errors;
  } cut[] = {
      {bytes.substr(0, bytes.size() - 1), {}},
      {bytes.substr(0, bytes.size() - 20), {"End of file"}},  // in the values
      {bytes + std::string(1, '\0'), {}},
      {prefix, {}},
  };
  // A file cut by one byte, padded by one byte, or ending before the table section is refused
  // without an Error message.
  for (const auto& c : cut) {
    Document d;
    CaptureReporter log;
    EXPECT_FALSE(Read(c.bytes, d));
    EXPECT_EQ(log.Texts(LogLevel::Error), c.errors);
  }
}

// A file without a table read into a document that had one leaves the one
// variable x; a table file read into it gives the new table.
TEST(ProjectFile, ReadingReplacesTheTableOrDropsIt) {
  // Each target document holds a table before the read, so the checks show that a file without a
  // table drops it.
  Document plain, evolution;
  FillProject(plain);
  FillProject(evolution);
  evolution.params.searchMethod = SynthesisParams::kSearchEvolution;
  Document table;
  FillTableProject(table);
  for (Document* file : {&plain, &evolution}) {
    SCOPED_TRACE(file->params.searchMethod);
    Document doc;
    FillTableProject(doc);
    ASSERT_TRUE(Read(Write(*file), doc));
    EXPECT_FALSE(doc.goal.IsTable());
    EXPECT_EQ(doc.variables.Names(), std::vector<std::string>{"x"});
    EXPECT_FALSE(doc.goal.Data().IsTable());
    EXPECT_EQ(Texts(doc.results), (std::vector<std::string>{"x*x", "x+1", "x*2-1"}));
    // After reading, the document writes the same bytes as the file it came from, so nothing of
    // the earlier table is left in it.
    EXPECT_EQ(Write(doc), Write(*file));
  }
  GoalTable other = ForceTable();
  other.names = {"p", "q", "r"};
  Document doc;
  // The target's own table, with other names, must be replaced entirely by the table in the file.
  ASSERT_EQ(doc.goal.SetTable(other), "");
  ASSERT_TRUE(Read(Write(table), doc));
  EXPECT_EQ(doc.goal.Table(), table.goal.Table());
  EXPECT_EQ(doc.variables.Names(), (std::vector<std::string>{"t", "speed", "mass"}));
}

TEST(ProjectFile, ResultsSectionChecks) {
  // A Results section by hand: entries of "x" (tag 0x40) with marks and ids.
  auto section = [](std::vector<std::pair<int, int>> entries, int nextId) {
    // Each entry is a 0x40 tag, a mark byte and an int32 id whose low byte comes from id, so ids
    // here stay below 256. The last int32 is the next id.
    std::string s = Bytes({0x21, static_cast<int>(entries.size()), 0, 0, 0});
    for (auto [mark, id] : entries) s += Bytes({0x40, mark, id, 0, 0, 0});
    return s + Bytes({nextId, 0, 0, 0});
  };
  // Ids must rise strictly and may have gaps, and the next id must be at least the last id.
  // Leading mark-0 entries form the previous period, counted in previousCount; a mark 0 after a
  // mark 1 is refused.
  const struct {
    std::string bytes;
    bool ok;
    const char* message;
    std::uint32_t previousCount;
  } cases[] = {
      {section({{1, 1}, {1, 2}, {1, 2}}, 3), false, "Wrong result Id", 0},
      {section({{1, 3}, {1, 7}}, 7), true, nullptr, 0},
      {section({{1, 3}, {1, 7}}, 6), false, "Wrong result Id", 0},
      {section({{0, 1}, {0, 2}, {1, 3}, {1, 4}}, 5), true, nullptr, 2},
      {section({{0, 1}, {1, 2}, {0, 3}}, 4), false, "Previous period in current period", 0},
      {section({}, 1), true, nullptr, 0},
      {Bytes({0x22, 0, 0, 0, 0, 1, 0, 0, 0}), false, "Wrong Results marker", 0},
      {Bytes({0x21, 0xff, 0xff, 0xff, 0x7f, 0x40}), false, nullptr, 0},  // a count the file does not back
      {Bytes({0x21, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0}), true, nullptr, 0},  // negative: no entries
  };
  // A case with no message expects an empty log. The count the file does not back is therefore
  // refused silently, and the negative count reads as no entries followed by a next id of 1.
  for (const auto& c : cases) {
    ResultsStore store;
    VariableTable t("x");
    CaptureReporter log;
    std::istringstream in(c.bytes);
    EXPECT_EQ(store.ReadSection(in, 0x11, &t), c.ok);
    if (c.message)
      EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(log.Messages().empty());
    if (c.ok) {
      EXPECT_EQ(store.previousCount, c.previousCount);
    }
  }
  // A next id equal to the last id: the next result does not repeat it.
  ResultsStore store;
  VariableTable t("x");
  std::istringstream in(section({{1, 3}, {1, 7}}, 7));
  ASSERT_TRUE(store.ReadSection(in, 0x11, &t));
  auto v = std::make_unique<Variant>();
  v->allDirty = false;
  // The next id 7 equals the last id, and the appended result still gets 8, so ids keep rising.
  EXPECT_EQ(store.Append(std::move(v))->id, 8u);
}

TEST(ProjectFile, RefusesTrailingBytesAndBrokenPendings) {
  Document doc;
  FillProject(doc);
  const std::string bytes = Write(doc);
  {
    Document d;
    CaptureReporter log;
    EXPECT_FALSE(Read(bytes + std::string(1, '\0'), d));
    // Trailing bytes after the last section are refused without any message.
    EXPECT_TRUE(log.Messages().empty());  // no message of its own
  }
  {
    Document d;
    EXPECT_FALSE(Read(bytes.substr(0, bytes.size() - 1), d));
  }
  // A pending variant whose tree is broken.
  const size_t pendings = bytes.find(std::string("\x32\x02\0\0\0", 5));
  ASSERT_NE(pendings, std::string::npos);
  std::string broken = bytes;
  // The byte right after the pattern is overwritten. The expected messages show that the reader
  // then meets a variable id it refuses, and adds a message of its own for the pending variant.
  broken[pendings + 5] = static_cast<char>(0x41);
  Document d;
  CaptureReporter log;
  EXPECT_FALSE(Read(broken, d));
  EXPECT_EQ(log.Texts(LogLevel::Error), (std::vector<std::string>{"Wrong variable id", "Error opening pending variant"}));
}

TEST(ProjectFile, SavingDuringARunWritesWorkerSnapshotsFirst) {
  Document doc;
  FillProject(doc);
  // Two pending variants handed out in this run are discarded; snapshots go first.
  doc.pendings.Rewind();
  doc.pendings.TakeNext();
  WriteHooks hooks;
  bool timeUpdated = false;
  hooks.updateTime = [&] { timeUpdated = true; };
  // The workers' variants are written ahead of the document's own remaining pendings, giving
  // cos(x), x-3 and then x^3.
  hooks.appendWorkerPendings = [&](PendingList& list) {
    for (const char* text : {"cos(x)", "x-3"}) {
      auto p = std::make_unique<PendingVariant>();
      // Setup gets a null goal here, and the checks below read only the texts of these pendings.
      p->Setup(nullptr, &doc.variables, -1, 0, 0.01, Formula(doc, text).get(), true);
      list.Append(std::move(p));
    }
  };
  std::ostringstream out;
  ASSERT_TRUE(WriteDocument(out, doc, hooks));
  EXPECT_TRUE(timeUpdated);
  Document back;
  ASSERT_TRUE(Read(out.str(), back));
  std::vector<std::string> texts;
  for (const auto& p : back.pendings.All()) texts.push_back(p->Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"cos(x)", "x-3", "x^3"}));
  // Only x^3 is left, because the pending handed out was removed from the document itself, not
  // just left out of the file.
  EXPECT_EQ(doc.pendings.Count(), 1u);  // the taken one was discarded

  // A lock that cannot be taken: nothing but the version word is written.
  CaptureReporter log;
  // The next attempt to lock the pendings fails, so the write stops after the 4-byte version word
  // and reports a SysError.
  doc.pendings.lock.InjectFailures(1);
  std::ostringstream failed;
  EXPECT_FALSE(WriteDocument(failed, doc));
  EXPECT_EQ(failed.str().size(), 4u);
  EXPECT_EQ(log.Texts(LogLevel::SysError), std::vector<std::string>{"Can't lock Mutex"});
}

TEST(ProjectFile, SaveNeverLeavesAHalfWrittenFile) {
  char folder[] = "/tmp/fz-save-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/project.flx";
  Document doc;
  FillProject(doc);
  ASSERT_TRUE(SaveProjectFile(path, doc));
  std::ifstream first(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
  Document loaded;
  ASSERT_TRUE(LoadProjectFile(path, loaded));

  // A bigger project whose write fails midway (the file size limit is hit).
  for (int i = 0; i < 200; ++i) AddVariant(doc, *Formula(doc, "sin(x)*cos(x)+x^2-1/(x+3)"));
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // The limit allows a file 100 bytes longer than the saved one, so the new project cannot be
  // written in full.
  small.rlim_cur = saved.size() + 100;
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok;
  {
    CaptureReporter log;
    ok = SaveProjectFile(path, doc);
    EXPECT_EQ(log.Texts(LogLevel::SysError), std::vector<std::string>{"Error writing file " + path});
  }
  // The limit and the handler are restored before the checks, so a failing EXPECT cannot leave
  // them in place.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  // A failed save leaves the document marked as modified, and the old file on disk is unchanged
  // byte for byte.
  EXPECT_TRUE(doc.modified);
  std::ifstream after(path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, saved);
  // No temporary file is left behind.
  const std::string listing = std::string("ls ") + folder + " | wc -l";
  FILE* ls = popen(listing.c_str(), "r");
  int files = 0;
  ASSERT_EQ(fscanf(ls, "%d", &files), 1);
  pclose(ls);
  EXPECT_EQ(files, 1);

  CaptureReporter log;
  // A save into a missing folder fails with a SysError, and loading a missing file fails as well.
  EXPECT_FALSE(SaveProjectFile(std::string(folder) + "/missing/p.flx", doc));
  EXPECT_FALSE(log.Texts(LogLevel::SysError).empty());
  EXPECT_FALSE(LoadProjectFile(std::string(folder) + "/missing.flx", loaded));
  std::remove(path.c_str());
  rmdir(folder);
}

TEST(ProjectFile, RandomCorruptionsAreRefusedOrReadCleanly) {
  Document doc;
  FillProject(doc);
  const std::string good = Write(doc);
  // The fixed seed 77 makes the 3000 damaged files the same on every run.
  std::mt19937 rng(77);
  CaptureReporter quiet;
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = good;
    switch (rng() % 4) {
      case 0:  // flip a few bytes
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
        break;
      case 1:  // cut it short
        // The new size is always smaller than the original, so at least one byte is cut.
        bytes.resize(rng() % bytes.size());
        break;
      case 2:  // insert bytes
        // Inserts 1 to 8 copies of one random byte at a random offset.
        bytes.insert(rng() % bytes.size(), std::string(1 + rng() % 8, static_cast<char>(rng())));
        break;
      default:  // a huge count somewhere
        {
          // Writes ff ff ff 7f, the int32 0x7fffffff, at a random offset. The offset is below size
          // - 4, so all four bytes fit inside the file.
          const size_t at = rng() % (bytes.size() - 4);
          bytes[at] = bytes[at + 1] = bytes[at + 2] = static_cast<char>(0xff);
          bytes[at + 3] = 0x7f;
        }
    }
    Document d;
    // Each read must return, either refusing the file or reading it; no check is made on what was
    // read.
    if (!Read(bytes, d)) ++refused;
  }
  // More than 2000 of the 3000 damaged files must be refused.
  EXPECT_GT(refused, 2000);
}

namespace {

// KillAt is a plain function, so the step it waits for is kept in this global and set in the child
// before the save starts.
AtomicWriteStep killAt;
void KillAt(AtomicWriteStep step) {
  // SIGKILL ends the process at once, with no cleanup, as a crash or a power loss would.
  if (step == killAt) ::raise(SIGKILL);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names that begin with '.' are skipped, which drops "." and "..". The names are sorted so that
// tests can compare lists.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ProjectFile, AKilledSaveLeavesTheOldOrTheNewProjectAndNoTempFile) {
  Document before, after;
  FillProject(before);
  FillProject(after);
  for (int i = 0; i < 50; ++i) AddVariant(after, *Formula(after, "sin(x)*x+1"));
  // The two projects differ by 50 results, so the file on disk shows which one the killed save
  // left.
  const std::string oldBytes = Write(before), newBytes = Write(after);
  const struct {
    AtomicWriteStep step;
    bool renamed;
  } steps[] = {{AtomicWriteStep::TempCreated, false},
               {AtomicWriteStep::HalfWritten, false},
               {AtomicWriteStep::Flushed, false},
               {AtomicWriteStep::Renamed, true}};
  // Each step is tried with unnamed and with named temporary files, in a fresh folder that already
  // holds the old project.
  for (bool unnamed : {true, false}) {
    for (const auto& s : steps) {
      SCOPED_TRACE(std::to_string(static_cast<int>(s.step)) + (unnamed ? " unnamed" : " named"));
      char folder[] = "/tmp/fz-kill-XXXXXX";
      ASSERT_NE(mkdtemp(folder), nullptr);
      const std::string path = std::string(folder) + "/p.flx";
      ASSERT_TRUE(SaveProjectFile(path, before));
      const pid_t pid = fork();
      if (pid == 0) {
        SetUnnamedTempFiles(unnamed);
        killAt = s.step;
        SetAtomicWriteObserver(KillAt);
        SaveProjectFile(path, after);
        // The observer kills the child at the chosen step, before this line can run.
        _exit(0);  // not reached
      }
      int status = 0;
      waitpid(pid, &status, 0);
      // The parent checks that the child really died from SIGKILL, so the save did not just
      // finish.
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      // Only a kill after the rename leaves the new bytes; any earlier kill leaves the old file
      // whole.
      EXPECT_EQ(FileBytes(path), s.renamed ? newBytes : oldBytes);
      Document loaded;
      EXPECT_TRUE(LoadProjectFile(path, loaded));
      std::vector<std::string> names = Listing(folder);
      // With unnamed temporary files, nothing but the project remains after a kill.
      if (unnamed) {
        EXPECT_EQ(names, std::vector<std::string>{"p.flx"});
      } else if (names.size() == 2) {
        // A named temp file survives a kill; once a day old, the next save removes it.
        const std::string temp = std::string(folder) + "/" + names[1];
        EXPECT_EQ(names[1].rfind("p.flx.tmp-", 0), 0u);
        // Access and modification times are set two days back, past the one-day age after which
        // the next save removes the file.
        const struct timeval old[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
        utimes(temp.c_str(), old);
        SetUnnamedTempFiles(false);
        EXPECT_TRUE(SaveProjectFile(path, before));
        // The setting is put back to unnamed before the next iteration.
        SetUnnamedTempFiles(true);
        EXPECT_EQ(Listing(folder), std::vector<std::string>{"p.flx"});
      }
      std::system((std::string("rm -rf ") + folder).c_str());
    }
  }
}

TEST(ProjectFile, WhatCannotBeOpenedOrReplacedIsReportedAndLeftAlone) {
  char folder[] = "/tmp/fz-refuse-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  Document doc;
  FillProject(doc);
  ASSERT_TRUE(SaveProjectFile(dir + "/ro.flx", doc));
  const std::string roBytes = FileBytes(dir + "/ro.flx");
  // Mode 0444 makes the file read-only, so replacing it is expected to fail with EACCES.
  chmod((dir + "/ro.flx").c_str(), 0444);
  mkfifo((dir + "/fifo.flx").c_str(), 0644);
  mkdir((dir + "/folder.flx").c_str(), 0755);
  ASSERT_TRUE(SaveProjectFile(dir + "/locked.flx", doc));
  FileLock holder;
  // holder keeps the lock on locked.flx for the whole test, so every save to it meets a lock held
  // elsewhere.
  ASSERT_TRUE(LockProjectFile(dir + "/locked.flx", holder));
  EXPECT_TRUE(holder.Held());

  const struct {
    std::string name;
    std::string saveError, saveSysError, loadError;
  } cases[] = {
      {"fifo.flx", "Can't open file " + dir + "/fifo.flx for writing (not a regular file)", "",
       "Can't open file: " + dir + "/fifo.flx for reading (not a regular file)"},
      {"folder.flx", "Can't open file " + dir + "/folder.flx for writing (not a regular file)", "",
       "Can't open file: " + dir + "/folder.flx for reading (not a regular file)"},
      {"ro.flx", "", "Can't open file " + dir + "/ro.flx for writing", ""},
      {"locked.flx", dir + "/locked.flx is in use by another process", "", ""},
  };
  // If opening the FIFO blocks, SIGALRM ends the test binary after 30 seconds instead of letting
  // it hang.
  alarm(30);  // a reader blocked on the FIFO ends the test binary instead of hanging it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    CaptureReporter log;
    FileLock lock;
    // modified is cleared before each save, so the check below shows that the failed save sets it
    // again.
    doc.modified = false;
    EXPECT_FALSE(SaveProjectFile(path, doc, WriteHooks(), &lock));
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(log.Texts(LogLevel::Error), c.saveError.empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.saveError});
    EXPECT_EQ(log.Texts(LogLevel::SysError), c.saveSysError.empty() ? std::vector<std::string>{}
                                                                    : std::vector<std::string>{c.saveSysError});
    if (!c.saveSysError.empty()) {
      // The errno of the last message is EACCES, from the attempt to write the read-only file.
      EXPECT_EQ(log.Messages().back().sysError, EACCES);
    }
    if (!c.loadError.empty()) {
      CaptureReporter loadLog;
      Document loaded;
      EXPECT_FALSE(LoadProjectFile(path, loaded));
      EXPECT_EQ(loadLog.Texts(LogLevel::Error), std::vector<std::string>{c.loadError});
    }
  }
  alarm(0);
  // The read-only project is unchanged, and the folder holds exactly its four entries, so no save
  // left a temporary file behind.
  EXPECT_EQ(FileBytes(dir + "/ro.flx"), roBytes);
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"fifo.flx", "folder.flx", "locked.flx", "ro.flx"}));
  std::system(("rm -rf " + dir).c_str());
}
