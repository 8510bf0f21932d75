/*
 * Parses a verb's command line against its OptionSpec list into three results: the last value of
 * each option, every value of repeatable options, and the positional arguments. For a misspelt
 * option it suggests the nearest known name. Parse clears earlier results first, so one CliArgs
 * can be reused, and Has, Value, Values and Positional read what the last Parse stored. Nearest
 * prefers a unique name that the word begins; failing that, it takes the name at the smallest edit
 * distance within a limit that grows with the word's length.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <cctype>

namespace {

bool LooksLikeOption(const std::string& arg) {
  return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' && std::isalpha(static_cast<unsigned char>(arg[2]));
}

// Levenshtein distance kept in one row: before row[j] is overwritten it holds the row above, and
// diagonal carries the row above's j-1 value. "--sec" against "--see" gives 1.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string CliArgs::Nearest(const std::string& word, const std::vector<std::string>& names) {
  // A start of one name only ("--sec" for "--seconds").
  std::vector<std::string> starting;
  // The word must have at least four characters, that is two letters after the dashes, and be
  // strictly shorter than the name.
  for (const std::string& name : names)
    if (word.size() >= 4 && name.size() > word.size() && name.compare(0, word.size(), word) == 0)
      starting.push_back(name);
  if (starting.size() == 1) return starting[0];
  std::string best;
  // A name counts only at a distance of at most max(2, length/4); an 8-character word allows 2.
  // Ties keep the earlier name, since the test is strict.
  size_t bestDistance = std::max<size_t>(2, word.size() / 4) + 1;
  for (const std::string& name : names) {
    const size_t d = EditDistance(word, name);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

bool CliArgs::Parse(const std::vector<std::string>& args, const std::vector<OptionSpec>& spec,
                    std::string& error) {
  values_.clear();
  all_.clear();
  positional_.clear();
  auto find = [&](const std::string& name) -> const OptionSpec* {
    for (const OptionSpec& s : spec)
      if (s.name == name) return &s;
    return nullptr;
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded) {
      positional_.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!LooksLikeOption(arg)) {
      positional_.push_back(arg);
      continue;
    }
    // With no '=', npos makes substr take the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionSpec* known = find(name);
    if (!known) {
      // "--help" joins the candidates even though it is not in the verb's spec.
      std::vector<std::string> names{"--help"};
      for (const OptionSpec& s : spec) names.push_back(s.name);
      const std::string near = Nearest(name, names);
      error = "unknown option " + name + (near.empty() ? "" : " (did you mean " + near + "?)");
      return false;
    }
    if (!known->takesValue) {
      if (equals != std::string::npos) {
        error = "option " + name + " takes no value";
        return false;
      }
      // A flag is recorded in values_ only, with an empty value, so Has sees it but Values does
      // not list it.
      values_[name] = std::string();
    } else if (equals != std::string::npos) {
      values_[name] = arg.substr(equals + 1);
      all_[name].push_back(values_[name]);
    } else if (i + 1 < args.size() && !(LooksLikeOption(args[i + 1]) &&
                                        find(args[i + 1].substr(0, args[i + 1].find('='))))) {
      // The next argument is taken even when it begins with a minus, as in "--top -3". Only a
      // known option of this verb, such as "--json", is refused, and that ends in "needs a value".
      values_[name] = args[++i];  // anything but another of the verb's options
      all_[name].push_back(values_[name]);
    } else {
      error = "option " + name + " needs a value";
      return false;
    }
  }
  return true;
}

std::vector<std::string> CliArgs::Values(const std::string& name) const {
  auto it = all_.find(name);
  return it == all_.end() ? std::vector<std::string>() : it->second;
}

std::string CliArgs::Value(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}
