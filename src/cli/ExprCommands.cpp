// Verbs on single formulas: text, markup, eval, encode, decode.

#include <cctype>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli/CliOutput.h"
#include "cli/VariableOptions.h"
#include "cli/Verbs.h"
#include "expr/Compiler.h"
#include "expr/NumberFormat.h"

namespace {

// The variables of the formulas: x, or those of --vars or --project.
VariableTable& Variables() {
  // A function-local static shared by every verb in this file. It starts with x, and
  // ReadVariableOptions may change it. Values that eval sets on it stay until the next point.
  static VariableTable table("x");
  return table;
}

// markup picks what the text output shows. The JSON object always holds both forms and the element
// count.
int RunText(const CliArgs& args, bool json, bool markup) {
  if (args.Positional().size() != 1) return kExitUsage;
  if (const int status = ReadVariableOptions(args, Variables(), json); status != kExitOk) return status;
  auto tree = CompileOrReport(args.Positional()[0], Variables(), json);
  if (!tree) return kExitFailure;
  if (json)
    PrintJson({{"text", tree->Text()}, {"markup", tree->Markup()}, {"elements", tree->ElementCount()}});
  else
    std::cout << (markup ? tree->Markup() : tree->Text()) << '\n';
  return kExitOk;
}

// The points of eval: numbers (x of a formula in x alone), or NAME=VALUE for
// every variable, the k-th value of each variable making point k.
bool ReadPoints(const std::vector<std::string>& args, const VariableTable& vars, std::vector<std::vector<double>>& points,
                bool json) {
  // Keeps one list of values per variable. With variables x and y, the arguments x=1 y=2 x=3 y=4
  // give x [1,3] and y [2,4], hence the points (1,2) and (3,4). A bare number is accepted only
  // with a single variable and goes to that variable's list.
  std::vector<std::vector<double>> values(vars.size());
  for (const std::string& arg : args) {
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      if (vars.size() != 1) {
        UsageError("'" + arg + "': give each point's values as NAME=VALUE for " + NameList(vars), json);
        return false;
      }
      double x;
      if (!NumberArgument("", arg, x, json)) return false;
      values[0].push_back(x);
      continue;
    }
    const int index = vars.Find(arg.substr(0, equals));
    if (index < 0) {
      UsageError("'" + arg + "': there is no variable " + arg.substr(0, equals) + " (the variables are: " +
                     NameList(vars) + ")",
                 json);
      return false;
    }
    double v;
    if (!NumberArgument(arg.substr(0, equals + 1), arg.substr(equals + 1), v, json)) return false;
    values[static_cast<std::size_t>(index)].push_back(v);
  }
  // Every variable's list must be as long as values[0]. For example, x=1 x=2 y=5 stops here: x has
  // 2 values and y has 1.
  for (std::size_t i = 0; i < vars.size(); ++i)
    if (values[i].size() != values[0].size()) {
      UsageError("every variable needs a value at each point (" + vars[0].name + " has " +
                     std::to_string(values[0].size()) + ", " + vars[i].name + " " + std::to_string(values[i].size()) +
                     ")",
                 json);
      return false;
    }
  // Transposes the per-variable lists into points, with point p holding the p-th value of each
  // variable in table order.
  points.assign(values[0].size(), std::vector<double>(vars.size()));
  for (std::size_t p = 0; p < points.size(); ++p)
    for (std::size_t i = 0; i < vars.size(); ++i) points[p][i] = values[i][p];
  return true;
}

// Needs the formula and at least one point. The points are read before compiling, so a bad point
// is a usage error even if the formula is also bad.
int RunEval(const CliArgs& args, bool json) {
  const auto& pos = args.Positional();
  if (pos.size() < 2) return kExitUsage;
  if (const int status = ReadVariableOptions(args, Variables(), json); status != kExitOk) return status;
  std::vector<std::vector<double>> points;
  if (!ReadPoints(std::vector<std::string>(pos.begin() + 1, pos.end()), Variables(), points, json)) return kExitUsage;
  auto tree = CompileOrReport(pos[0], Variables(), json);
  if (!tree) return kExitFailure;
  nlohmann::json values = nlohmann::json::array();
  for (const std::vector<double>& point : points) {
    // Sets every variable's value for this point before evaluating, since Evaluate reads the
    // values from the table.
    for (std::size_t i = 0; i < point.size(); ++i) Variables()[i].value = point[i];
    const double y = tree->Evaluate();
    if (json)
      values.push_back(JsonNumber(y));
    else
      std::cout << FormatNumber(y) << '\n';
  }
  if (json) PrintJson({{"values", values}});
  return kExitOk;
}

// A failed Save returns kExitFailure without a message here. Each byte is written as two lowercase
// hex digits with single spaces between bytes, so byte 10 becomes "0a".
int RunEncode(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  if (const int status = ReadVariableOptions(args, Variables(), json); status != kExitOk) return status;
  auto tree = CompileOrReport(args.Positional()[0], Variables(), json);
  if (!tree) return kExitFailure;
  std::ostringstream bytes;
  if (!tree->Save(bytes)) return kExitFailure;
  std::string hex;
  for (unsigned char b : bytes.str()) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", b);
    if (!hex.empty()) hex += ' ';
    hex += pair;
  }
  if (json)
    PrintJson({{"hex", hex}});
  else
    std::cout << hex << '\n';
  return kExitOk;
}

// Returns -1 for any character that is not a hexadecimal digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads bytes written as hexadecimal pairs; white space may separate them.
bool ParseHex(const std::string& text, std::string& bytes, std::string& bad) {
  // Each whitespace-separated word must have an even length and hold only hex digits, so "0a1b"
  // gives the two bytes 0x0a and 0x1b. bad receives the first word that fails. Bytes are appended
  // to what bytes already holds, and an empty text succeeds with no bytes.
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word.size() % 2 != 0) {
      bad = word;
      return false;
    }
    for (size_t i = 0; i < word.size(); i += 2) {
      const int hi = HexDigit(word[i]), lo = HexDigit(word[i + 1]);
      if (hi < 0 || lo < 0) {
        bad = word;
        return false;
      }
      bytes += static_cast<char>(hi * 16 + lo);
    }
  }
  return true;
}

int RunDecode(const CliArgs& args, bool json) {
  const auto& pos = args.Positional();
  if (pos.empty()) return kExitUsage;
  if (const int status = ReadVariableOptions(args, Variables(), json); status != kExitOk) return status;
  std::string text;
  // A lone "-" reads all of standard input. Otherwise the arguments are joined with spaces, so
  // each argument counts as separate words.
  if (pos.size() == 1 && pos[0] == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    for (const std::string& p : pos) text += p + " ";
  }
  std::string bytes, bad;
  if (!ParseHex(text, bytes, bad)) {
    ReportFailure(Format(Tr("Not a sequence of hexadecimal bytes: %s").c_str(), bad.c_str()), json);
    return kExitFailure;
  }
  std::istringstream in(bytes);
  ElHolder tree;
  tree.variables = &Variables();
  // The load logs its own message for a wrong id; a short input or bytes left
  // over after a complete tree are a malformed tree.
  const int before = TheReporter().problems;
  const bool loaded = tree.Load(in, 0);
  if (!loaded || in.peek() != std::char_traits<char>::eof()) {
    if (loaded || TheReporter().problems == before)
      ReportFailure(Tr("Malformed tree"), json);
    else if (json)
      PrintJson({{"error", {{"message", TheReporter().lastProblem}}}});
    return kExitFailure;
  }
  if (json)
    PrintJson({{"text", tree.Text()}});
  else
    std::cout << tree.Text() << '\n';
  return kExitOk;
}

}  // namespace

// text and markup share RunText through lambdas that pass the markup flag.
std::vector<Verb> ExpressionVerbs() {
  return {
      {"text", "EXPR [--vars A,B,... | --project FILE.flx]", "print the formula's text as the program writes it",
       VariableOptionSpecs(), [](const CliArgs& a, bool j) { return RunText(a, j, false); }},
      {"markup", "EXPR [--vars A,B,... | --project FILE.flx]", "print the formula's markup", VariableOptionSpecs(),
       [](const CliArgs& a, bool j) { return RunText(a, j, true); }},
      {"eval", "EXPR X [X ...] | EXPR [--vars A,B,... | --project FILE.flx] A=V B=V ...",
       "print the formula's value at each x, or at each point of NAME=VALUE of every variable",
       VariableOptionSpecs(), RunEval},
      {"encode", "EXPR [--vars A,B,... | --project FILE.flx]",
       "print the formula's binary encoding as hexadecimal bytes", VariableOptionSpecs(), RunEncode},
      {"decode", "HEX... | - [--vars A,B,... | --project FILE.flx]",
       "read an encoded tree (arguments or standard input) and print its text", VariableOptionSpecs(), RunDecode},
  };
}
