#pragma once
// Option parsing for the verbs of formulon-cli. Formulas and numbers often
// begin with a minus, so an argument that is not one of the verb's options
// is a positional argument, unless it looks like a long option ("--" and a
// letter): that is a misspelt option, and is refused with the nearest known
// name. "--" ends the options; after it everything is positional.

#include <map>
#include <string>
#include <vector>

struct OptionSpec {
  std::string name;  ///< with its dashes, e.g. "--json"
  bool takesValue;
  /// What the value is, for the usage text (e.g. "FILE.flx"); "VALUE" when null.
  const char* placeholder = nullptr;
};

class CliArgs {
 public:
  /// Reads `args`; fails with `error` set ("unknown option --second (did you
  /// mean --seconds?)", "option --top needs a value", "option --json takes no
  /// value") when the command line cannot be what the verb takes.
  bool Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& spec, std::string& error);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  /// The option's value, or `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback = std::string()) const;
  /// Every value a repeatable option was given, in order (Value gives the last).
  std::vector<std::string> Values(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return positional_; }

  /// The name among `names` nearest to `word` (a few letters added, dropped
  /// or changed, or `word` its start); empty when none is near enough.
  static std::string Nearest(const std::string& word, const std::vector<std::string>& names);

 private:
  std::map<std::string, std::string> values_;
  std::map<std::string, std::vector<std::string>> all_;
  std::vector<std::string> positional_;
};
