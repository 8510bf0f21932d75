#include "cli/Usage.h"

#include <cctype>
#include <set>

#include "cli/GoalOptions.h"
#include "cli/ParamOptions.h"

namespace {

const char kGoalPlaceholder[] = "<goal options>";
const char kParamPlaceholder[] = "[parameter options]";

const char kGoalParagraph[] =
    "Goal options: --expr TEXT --min A --max B --count N (an expression sampled\n"
    "on [A, B]) or --points FILE [--count N] (a points text file: numbers in pairs),\n"
    "and --apcf K (additional points per goal interval, default 0).\n";

const char kParamParagraph[] =
    "Parameter options: --threads N, --restart-seconds N or --restart-count N,\n"
    "--no-rangecheck, --places P (-1: no rounding), --no-cancel, --weight W,\n"
    "--kind relative|exponential, --priority low|normal (workers at the lowest\n"
    "thread priority, the default, or at the normal one).\n";

const char kCommonParagraph[] =
    "Every verb takes --json (print one JSON object), --verbose and --help.\n"
    "An argument that is not an option of the verb is a formula or a number,\n"
    "so formulas may begin with a minus; \"--\" ends the options.\n"
    "Numbers are read and written in the user's regional format.\n"
    "Exit status: 0 success, 1 wrong usage, 2 failure.\n";

bool Mentions(const Verb& verb, const char* placeholder) {
  return std::string(verb.synopsis).find(placeholder) != std::string::npos;
}

/// The option names written in the synopsis, or stood for by its placeholders.
std::set<std::string> CoveredOptions(const Verb& verb) {
  std::set<std::string> covered;
  const std::string synopsis = verb.synopsis;
  for (size_t i = synopsis.find("--"); i != std::string::npos; i = synopsis.find("--", i)) {
    size_t end = i + 2;
    while (end < synopsis.size() && (std::isalnum(static_cast<unsigned char>(synopsis[end])) || synopsis[end] == '-'))
      ++end;
    covered.insert(synopsis.substr(i, end - i));
    i = end;
  }
  if (Mentions(verb, kGoalPlaceholder))
    for (const OptionSpec& o : GoalOptionSpecs()) covered.insert(o.name);
  if (Mentions(verb, kParamPlaceholder))
    for (const OptionSpec& o : ParamOptionSpecs()) covered.insert(o.name);
  return covered;
}

/// Breaks `text` into lines of at most `width` columns where it can: at
/// spaces outside brackets, so "[--top K]" stays together. Every line but the
/// first starts with `indent` spaces more than the first.
std::string Wrap(const std::string& text, size_t firstColumn, size_t indent, size_t width = 79) {
  std::vector<std::string> words;
  int depth = 0;
  std::string word;
  for (char c : text) {
    if (c == '[' || c == '(' || c == '<') ++depth;
    if (c == ']' || c == ')' || c == '>') --depth;
    if (c == ' ' && depth <= 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::string out;
  size_t column = firstColumn;
  for (const std::string& w : words) {
    if (!out.empty()) {
      if (column + 1 + w.size() > width) {
        out += "\n" + std::string(firstColumn + indent, ' ');
        column = firstColumn + indent;
      } else {
        out += ' ';
        ++column;
      }
    }
    out += w;
    column += w.size();
  }
  return out;
}

}  // namespace

std::string VerbUsageLine(const Verb& verb) {
  std::string line = std::string(verb.name) + " " + verb.synopsis;
  std::set<std::string> listed = CoveredOptions(verb);
  for (const OptionSpec& o : verb.options) {
    if (!listed.insert(o.name).second) continue;
    line += " [" + o.name;
    if (o.takesValue) line += std::string(" ") + (o.placeholder ? o.placeholder : "VALUE");
    line += "]";
  }
  return line;
}

void PrintUsage(FILE* to, const std::vector<Verb>& verbs) {
  std::fprintf(to, "Usage: formulon-cli VERB [options] ARGS...\n"
                   "       formulon-cli VERB --help\n\nVerbs:\n");
  for (const Verb& v : verbs)
    std::fprintf(to, "  %s\n      %s\n", Wrap(VerbUsageLine(v), 2, 4).c_str(), Wrap(v.summary, 6, 0).c_str());
  std::fprintf(to, "\n%s%s\n%s", kGoalParagraph, kParamParagraph, kCommonParagraph);
}

void PrintVerbUsage(FILE* to, const Verb& verb) {
  std::fprintf(to, "Usage: formulon-cli %s\n  %s\n\n", Wrap(VerbUsageLine(verb), 20, 4).c_str(),
               Wrap(verb.summary, 2, 0).c_str());
  const bool goal = Mentions(verb, kGoalPlaceholder), params = Mentions(verb, kParamPlaceholder);
  if (goal) std::fprintf(to, "%s", kGoalParagraph);
  if (params) std::fprintf(to, "%s", kParamParagraph);
  if (goal || params) std::fprintf(to, "\n");
  std::fprintf(to, "%s", kCommonParagraph);
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}
