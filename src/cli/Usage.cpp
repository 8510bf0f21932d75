/*
 * Builds formulon-cli's usage text, either for all verbs or for one verb. The verb's synopsis line
 * comes from its synopsis string plus every option it takes that the synopsis does not already
 * name or stand for through the "<goal options>" and "[parameter options]" placeholders. Wrap
 * breaks that line and the summary at spaces outside brackets, and it indents the lines after the
 * first. The goal paragraph appears only when the synopsis mentions the goal placeholder. The
 * parameter lines appear when the synopsis mentions its placeholder or when the verb takes that
 * option.
 */
#include "cli/Usage.h"

#include <cctype>
#include <set>

#include "cli/GoalOptions.h"
#include "cli/ParamOptions.h"

namespace {

// Matched as substrings of a verb's synopsis, so they must stay spelled exactly as the synopses
// write them.
const char kGoalPlaceholder[] = "<goal options>";
const char kParamPlaceholder[] = "[parameter options]";

const char kGoalParagraph[] =
    "Goal options: --expr TEXT --min A --max B --count N (an expression sampled\n"
    "on [A, B]) or --points FILE [--columns X,Y] [--count N] (a points text file:\n"
    "numbers in pairs, or rows of columns separated by white space, ';' or ',',\n"
    "with '#' comments and a header line; --columns takes x and y from the columns\n"
    "numbered X and Y from 1, or named so in the header), and --apcf K (additional\n"
    "points per goal interval, default 0). --points FILE --columns A,B,...:Y reads a\n"
    "table: formulas in the input columns A, B, ... (named after the header, or\n"
    "x1, x2, ...) for the output column Y; without --columns, a file of more than\n"
    "two numeric columns is such a table, its last numeric column the output.\n";

/// The parameter options, one line each; a verb's help shows the lines of
/// the options it takes.
struct OptionHelp {
  // Compared with the names in a verb's options to decide whether the line is shown.
  const char* name;
  const char* text;
};
const OptionHelp kParamHelp[] = {
    {"--threads", "--threads N: worker threads, 1 to 8"},
    {"--restart-seconds",
     "--restart-seconds N or --restart-count N: store the variant and start anew after N seconds, or N "
     "variants, without progress"},
    {"--no-rangecheck", "--no-rangecheck: also keep formulas whose values may be infinite or undefined"},
    {"--places", "--places P: round the formulas' constants to P decimals (-1: no rounding)"},
    {"--no-cancel", "--no-cancel: keep constant sub-expressions"},
    {"--weight", "--weight W: weight of the formula's size in the fitness, 0 to 1"},
    {"--kind", "--kind relative|exponential: the point fitness"},
    {"--priority",
     "--priority low|normal: workers at the lowest thread priority (the default) or at the normal one"},
    {"--method",
     "--method classic|evolution: the search method, the classic hill climber or the evolution of a population "
     "with constant fitting (the default for a new goal; a project keeps its own method)"},
    {"--population", "--population N: individuals per worker thread of the evolution, 10 to 100000 (default 200)"},
    {"--fit-constants",
     "--fit-constants or --no-fit-constants: whether the evolution fits new formulas' constants to the goal "
     "points (default on)"},
    {"--max-elements", "--max-elements N: largest formula the evolution breeds, 5 to 1000 elements (default 40)"},
};

const char kCommonParagraph[] =
    "Every verb takes --json (print one JSON object), --verbose and --help.\n"
    "An argument that is not an option of the verb is a formula or a number,\n"
    "so formulas may begin with a minus; \"--\" ends the options.\n"
    "Numbers are read and written in the user's regional format.\n"
    "Exit status: 0 success; 1 wrong usage (an unknown option, a missing or extra\n"
    "argument, a value an option does not take); 2 failure (a formula that does\n"
    "not compile, a goal that cannot be built, a file that cannot be read or\n"
    "written); a search stopped by SIGINT, SIGTERM or SIGHUP saves and ends with\n"
    "128 + the signal (130, 143, 129).\n";

// The default width lives on this declaration, so the definition below cannot repeat it.
std::string Wrap(const std::string& text, size_t firstColumn, size_t indent, size_t width = 79);

/// "Parameter options:" and the lines of the options `verb` takes (all of
/// them for null); empty when it takes none.
std::string ParamParagraph(const Verb* verb);

bool Mentions(const Verb& verb, const char* placeholder) {
  return std::string(verb.synopsis).find(placeholder) != std::string::npos;
}

/// The option names written in the synopsis, or stood for by its placeholders.
std::set<std::string> CoveredOptions(const Verb& verb) {
  std::set<std::string> covered;
  const std::string synopsis = verb.synopsis;
  // Each "--" starts a name that runs over letters, digits and dashes, so "[--top K]" yields
  // "--top"; the search resumes after the name.
  for (size_t i = synopsis.find("--"); i != std::string::npos; i = synopsis.find("--", i)) {
    size_t end = i + 2;
    while (end < synopsis.size() && (std::isalnum(static_cast<unsigned char>(synopsis[end])) || synopsis[end] == '-'))
      ++end;
    covered.insert(synopsis.substr(i, end - i));
    i = end;
  }
  // A placeholder covers every option of its group, whether or not the verb lists them.
  if (Mentions(verb, kGoalPlaceholder))
    for (const OptionSpec& o : GoalOptionSpecs()) covered.insert(o.name);
  if (Mentions(verb, kParamPlaceholder))
    for (const OptionSpec& o : ParamOptionSpecs()) covered.insert(o.name);
  return covered;
}

/// Breaks `text` into lines of at most `width` columns where it can: at
/// spaces outside brackets, so "[--top K]" stays together. Every line but the
/// first starts with `indent` spaces more than the first.
std::string Wrap(const std::string& text, size_t firstColumn, size_t indent, size_t width) {
  std::vector<std::string> words;
  int depth = 0;
  std::string word;
  for (char c : text) {
    // Nesting depth counts "[", "(" and "<" together, so a space inside "[--seed N]" or "<goal
    // options>" does not split a word.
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
    // The first word is never moved to a new line, even when it alone is wider than the width.
    if (!out.empty()) {
      // For example, at column 75 a four-character word needs 75 + 1 + 4 = 80 columns, which is
      // more than 79, so it starts a new line at firstColumn + indent.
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

std::string ParamParagraph(const Verb* verb) {
  std::string out;
  for (const OptionHelp& h : kParamHelp) {
    // A null verb (the full usage) or one naming the placeholder takes every line; otherwise a
    // line is kept only when the verb's options include its name.
    bool takes = !verb || Mentions(*verb, kParamPlaceholder);
    if (verb)
      for (const OptionSpec& o : verb->options) takes = takes || o.name == h.name;
    if (takes) out += "  " + Wrap(h.text, 2, 4) + "\n";
  }
  // The heading is added only above at least one line, so a verb with no parameter options prints
  // nothing.
  return out.empty() ? out : "Parameter options:\n" + out;
}

}  // namespace

std::string VerbUsageLine(const Verb& verb) {
  std::string line = std::string(verb.name) + " " + verb.synopsis;
  std::set<std::string> listed = CoveredOptions(verb);
  for (const OptionSpec& o : verb.options) {
    // The set holds the covered names and those already appended, so each remaining option is
    // added once even if the list repeats it.
    if (!listed.insert(o.name).second) continue;
    line += " [" + o.name;
    if (o.takesValue) line += std::string(" ") + (o.placeholder ? o.placeholder : "VALUE");
    line += "]";
  }
  return line;
}

void PrintUsage(FILE* to, const std::vector<Verb>& verbs) {
  std::fprintf(to, "Usage: formulon-cli VERB [options] ARGS...\n"
                   "       formulon-cli VERB --help\n"
                   "       formulon-cli --version [--verbose]\n\nVerbs:\n");
  for (const Verb& v : verbs)
    std::fprintf(to, "  %s\n      %s\n", Wrap(VerbUsageLine(v), 2, 4).c_str(), Wrap(v.summary, 6, 0).c_str());
  std::fprintf(to, "\n%s%s\n%s", kGoalParagraph, ParamParagraph(nullptr).c_str(), kCommonParagraph);
}

void PrintVerbUsage(FILE* to, const Verb& verb) {
  // A first column of 20 is the length of "Usage: formulon-cli ", so continuation lines line up
  // four columns past it.
  std::fprintf(to, "Usage: formulon-cli %s\n  %s\n\n", Wrap(VerbUsageLine(verb), 20, 4).c_str(),
               Wrap(verb.summary, 2, 0).c_str());
  const bool goal = Mentions(verb, kGoalPlaceholder);
  const std::string params = ParamParagraph(&verb);
  if (goal) std::fprintf(to, "%s", kGoalParagraph);
  std::fprintf(to, "%s", params.c_str());
  // The blank line separates paragraphs only when one of them was printed.
  if (goal || !params.empty()) std::fprintf(to, "\n");
  std::fprintf(to, "%s", kCommonParagraph);
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Everything after "--" is an argument, so "-- --help" runs the verb with "--help" as a
    // formula.
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}
