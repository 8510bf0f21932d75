/*
 * Gives the command-line verbs their shared output and argument helpers. These include a reporter
 * that writes each log line to standard error and counts problems, locale set-up, strict number
 * parsing and JSON forms of numbers, variables and errors. There is also terminal-width fitting
 * and the usage-error path that the option checks end in. Usage errors set a file-level flag and
 * name the verb stored by SetUsageVerb, so that verb is best set before options are checked. In
 * JSON mode, failures go to standard output as an "error" object instead of text on standard
 * error.
 */
#include "cli/CliOutput.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <locale>

#include "cli/CliArgs.h"
#include "expr/Compiler.h"
#include "expr/NumberFormat.h"
#include "goal/GoalDefinition.h"

void CliReporter::Log(LogLevel level, const std::string& text, int sysError) {
  // Verbose lines are dropped unless verbose is set. Errors, warnings and system errors each add
  // one to problems and become lastProblem.
  if (level == LogLevel::Verbose && !verbose) return;
  if (level == LogLevel::Error || level == LogLevel::Warning || level == LogLevel::SysError) {
    ++problems;
    lastProblem = text;
  }
  std::string line = text;
  if (level == LogLevel::SysError && sysError != 0) line += Format(" (error %d: %s)", sysError, std::strerror(sysError));
  std::fprintf(stderr, "%s\n", line.c_str());
}

CliReporter& TheReporter() {
  // Built on the first call and shared by every later one.
  static CliReporter reporter;
  return reporter;
}

void SetUpLocale() {
  std::setlocale(LC_ALL, "");
  try {
    // The C++ global locale, which SeparatorHint reads, follows the environment when it can.
    std::locale::global(std::locale(""));
  } catch (const std::exception&) {
    // The environment names a locale that is not installed: keep "C".
  }
  // Sets the C library's numeric category again, so strtod in ParseNumber reads the environment's
  // separator whichever way the step above went.
  std::setlocale(LC_NUMERIC, "");
}

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "1.5" passes, while "1.5x" and "" fail.
  return end == text.c_str() + text.size();
}

bool ParseInt(const std::string& text, long long min, long long max, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  // errno catches values strtoll clamped on overflow, and min and max bound the rest, so "12"
  // fails for the range 1 to 10.
  return end == text.c_str() + text.size() && errno == 0 && value >= min && value <= max;
}

// Installs itself for its lifetime and puts the previous reporter back when destroyed, so nested
// scopes must end in reverse order.
ScopedQuietReporter::ScopedQuietReporter() : previous_(SetReporter(this)) {}
ScopedQuietReporter::~ScopedQuietReporter() { SetReporter(previous_); }
void ScopedQuietReporter::Log(LogLevel, const std::string&, int) {}

nlohmann::json JsonNumber(double value) {
  // JSON has no literal for NaN or infinity, so they go out as strings.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return value;
}

std::size_t TerminalColumns(int fd) {
  struct winsize size {};
  // This fails when fd is not a terminal, as when output is piped. COLUMNS is then used if it
  // holds 1 to 100000, and 80 otherwise.
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  long long columns;
  const char* env = std::getenv("COLUMNS");
  if (env && ParseInt(env, 1, 100000, columns)) return static_cast<std::size_t>(columns);
  return 80;
}

std::string FitToWidth(const std::string& line, std::size_t columns) {
  // Byte offsets where characters start (continuation bytes are 10xxxxxx).
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
  // Each character counts as one column. Trace: a ten-character line in 8 columns keeps its first
  // 5 characters and adds "...", 8 in all.
  if (starts.size() <= columns) return line;
  // Too narrow for text and ellipsis together, so only dots fill the width.
  if (columns <= 3) return std::string(columns, '.');
  return line.substr(0, starts[columns - 3]) + "...";
}

nlohmann::json JsonNumbers(const std::vector<double>& values) {
  nlohmann::json a = nlohmann::json::array();
  for (double v : values) a.push_back(JsonNumber(v));
  return a;
}

void PrintTableRows(const GoalTable& t) {
  // A tab-separated header of the input names and then the output name, followed by one line per
  // row in the same order.
  for (const std::string& name : t.names) std::cout << name << '\t';
  std::cout << t.yName << '\n';
  for (std::size_t r = 0; r < t.Rows(); ++r) {
    for (const std::vector<double>& column : t.columns) std::cout << FormatNumber(column[r]) << '\t';
    std::cout << FormatNumber(t.y[r]) << '\n';
  }
}

nlohmann::json VariablesJson(const VariableTable& table) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < table.size(); ++i)
    list.push_back({{"name", table[i].name}, {"min", JsonNumber(table[i].min)}, {"max", JsonNumber(table[i].max)}});
  return list;
}

void PrintJson(const nlohmann::json& object) { std::cout << object.dump() << '\n'; }

void ReportFailure(const std::string& message, bool json) {
  if (json)
    PrintJson({{"error", {{"message", message}}}});
  else
    LogError(message);
}

std::unique_ptr<ElHolder> CompileOrReport(const std::string& text, const VariableTable& table, bool json) {
  Compiler compiler;
  std::unique_ptr<ElHolder> tree = compiler.Compile(text, table);
  if (tree) return tree;
  const std::string message = Compiler::ErrorText(compiler.errorCode);
  // JSON keeps the compiler's position as it is, while the text form adds 1 to show a character
  // number counting from one.
  if (json)
    PrintJson({{"error",
                {{"code", compiler.errorCode}, {"message", message}, {"position", compiler.errorPosition}}}});
  else
    LogWarning(Format(Tr("%s\nExpression: %s\nCharacter Number: %d").c_str(), message.c_str(), text.c_str(),
                      compiler.errorPosition + 1));
  return nullptr;
}

namespace {

std::string usageVerb;
bool usageErrorReported = false;

// What to add when a number was written with the other decimal separator.
std::string SeparatorHint(const std::string& text) {
  // Read from the C++ global locale set by SetUpLocale.
  const char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
  const char other = point == ',' ? '.' : ',';
  // Example: with ',' as the separator, "1.5" gets the hint naming ',' and "15" gets none.
  if (text.find(other) == std::string::npos) return std::string();
  return Format(" (the decimal separator here is '%c')", point);
}

}  // namespace

void SetUsageVerb(const std::string& verb) { usageVerb = verb; }

bool UsageErrorReported() { return usageErrorReported; }

int UsageError(const std::string& message, bool json) {
  // Marks the run as having a usage error, which UsageErrorReported returns; the caller gets
  // kExitUsage to exit with.
  usageErrorReported = true;
  if (json) {
    PrintJson({{"error", {{"message", message}, {"usage", true}}}});
  } else {
    const std::string who = usageVerb.empty() ? "formulon-cli" : "formulon-cli " + usageVerb;
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", who.c_str(), message.c_str(), who.c_str());
  }
  return kExitUsage;
}

bool WholeOption(const CliArgs& args, const char* name, long long min, long long max, long long& value, bool json) {
  const std::string text = args.Value(name);
  long long v;
  // Parsing over the full long long range first separates text that is not a number from a number
  // outside min to max. A missing option reads as "" and fails here.
  if (!ParseInt(text, LLONG_MIN, LLONG_MAX, v)) {
    UsageError(Format("%s: '%s' is not a whole number", name, text.c_str()), json);
    return false;
  }
  if (v < min || v > max) {
    UsageError(Format("%s: %s is not from %lld to %lld", name, text.c_str(), min, max), json);
    return false;
  }
  value = v;
  return true;
}

bool IntOption(const CliArgs& args, const char* name, long long min, long long max, int& value, bool json) {
  long long v;
  if (!WholeOption(args, name, min, max, v, json)) return false;
  // The caller's min and max must lie within int for the value to survive the cast.
  value = static_cast<int>(v);
  return true;
}

bool ChoiceOption(const CliArgs& args, const char* name, const std::vector<std::string>& choices, int& index,
                  bool json) {
  const std::string text = args.Value(name);
  std::string list;
  // The list of choices is built while searching and is complete only when nothing matched; three
  // choices read "a, b or c". index is left unchanged on failure.
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i] == text) {
      index = static_cast<int>(i);
      return true;
    }
    list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
  }
  UsageError(Format("%s: '%s' is not %s", name, text.c_str(), list.c_str()), json);
  return false;
}

bool NumberArgument(const std::string& what, const std::string& text, double& value, bool json) {
  if (ParseNumber(text, value)) return true;
  // When given, what names the argument at the start of the message.
  const std::string prefix = what.empty() ? std::string() : what + ": ";
  UsageError(Format("%s'%s' is not a number%s", prefix.c_str(), text.c_str(), SeparatorHint(text).c_str()), json);
  return false;
}
