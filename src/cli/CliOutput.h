#pragma once
// What the verbs of formulon-cli share: the reporter that connects the core's
// log to stderr, JSON helpers and the user's number format.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/Log.h"

/// Writes the core's messages to stderr, one a line; verbose messages only
/// when enabled. Counts the errors and warnings it has written.
class CliReporter final : public Reporter {
 public:
  void Log(LogLevel level, const std::string& text, int sysError) override;
  bool verbose = false;
  int problems = 0;
  std::string lastProblem;  ///< text of the last error or warning
};

/// The reporter installed by main().
CliReporter& TheReporter();

/// Sets the runtime library's numeric category and the standard library's
/// global locale from the environment, so numbers are read and written in
/// the user's regional format. An unusable environment leaves "C" in force.
void SetUpLocale();

/// Reads a whole argument as a number in the user's regional format.
bool ParseNumber(const std::string& text, double& value);

/// Reads a whole argument as a decimal integer in [min, max].
bool ParseInt(const std::string& text, long long min, long long max, long long& value);

/// While alive, the core's messages are collected here instead of being
/// written (for --json output, which reports failures in its own object).
class ScopedQuietReporter final : public Reporter {
 public:
  ScopedQuietReporter();
  ~ScopedQuietReporter() override;
  void Log(LogLevel level, const std::string& text, int sysError) override;

 private:
  Reporter* previous_;
};

/// A finite number as a JSON number; otherwise "inf", "-inf" or "nan".
nlohmann::json JsonNumber(double value);

class ElHolder;
class VariableTable;

/// The numbers as a JSON array (JsonNumber each).
nlohmann::json JsonNumbers(const std::vector<double>& values);

struct GoalTable;
/// A table's rows on standard output: a line of the names and y's name, then
/// each row, tab-separated, numbers in the user's format.
void PrintTableRows(const GoalTable& table);

/// [{"name", "min", "max"}, ...] of every variable.
nlohmann::json VariablesJson(const VariableTable& table);
class CliArgs;

/// Compiles a formula; on failure reports it as the program does (the message,
/// the formula and the character number as a warning, or with --json the
/// {"error": {"code", "message", "position"}} object) and returns null.
std::unique_ptr<ElHolder> CompileOrReport(const std::string& text, const VariableTable& table, bool json);

/// Mistakes in the command line. Every verb reports them through UsageError,
/// so that they all end alike: a message that names the option or argument
/// and what is wrong with it, and exit status kExitUsage.

/// Names the verb in later usage messages ("formulon-cli search: ...").
void SetUsageVerb(const std::string& verb);
/// Reports a mistake in the command line: on stderr "formulon-cli VERB:
/// MESSAGE" and a pointer to the verb's help, or with --json the object
/// {"error": {"message", "usage": true}} on stdout. Returns kExitUsage; main()
/// ends with kExitUsage after it whatever the verb then returns, so a caller
/// may return any failure status.
int UsageError(const std::string& message, bool json);
/// Whether UsageError was called.
bool UsageErrorReported();

/// Reads the whole-number option `name` in [min, max] into `value`; reports a
/// bad value ("--top: 'abc' is not a whole number", "--threads: 9 is not
/// from 1 to 8") through UsageError and returns false.
bool WholeOption(const CliArgs& args, const char* name, long long min, long long max, long long& value, bool json);
bool IntOption(const CliArgs& args, const char* name, long long min, long long max, int& value, bool json);

/// Reads the option `name`, which must be one of `choices`, into `index` (its
/// place in `choices`); reports another value through UsageError and returns
/// false.
bool ChoiceOption(const CliArgs& args, const char* name, const std::vector<std::string>& choices, int& index,
                  bool json);

/// Reads a whole argument `text` as a number in the user's format into
/// `value`; reports a bad one through UsageError, after `what` (an option's
/// name, or nothing for a positional argument), and returns false.
bool NumberArgument(const std::string& what, const std::string& text, double& value, bool json);

/// Reports a failure: {"error": {"message": ...}} on stdout with --json,
/// otherwise the message as a logged error on stderr.
void ReportFailure(const std::string& message, bool json);

/// Columns of the terminal on descriptor `fd` (asked anew at each call, so a
/// resized window is followed), else of $COLUMNS, else 80.
std::size_t TerminalColumns(int fd);

/// `line` cut to at most `columns` characters (UTF-8), ending in "..." when cut.
std::string FitToWidth(const std::string& line, std::size_t columns);

/// Prints a JSON object on stdout (one line).
void PrintJson(const nlohmann::json& object);

/// Exit statuses: 1 for a command line the verb cannot take (an unknown
/// option, a missing or extra argument, a value the option does not take), 2
/// for work that failed (a formula that does not compile, a goal that cannot
/// be built, a file that cannot be read or written).
enum ExitStatus { kExitOk = 0, kExitUsage = 1, kExitFailure = 2 };
