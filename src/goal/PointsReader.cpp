/*
 * Turns the text of a points file into goal points or into the rows of a table goal. ReadFile
 * loads the file within a size limit, and Read takes text already in memory; both end in
 * ReadAgain. ReadAgain scans the text once (ScanText) for a header, comments, separators and field
 * counts. From that it orders the splits and number styles to try, and runs ParsePairs or
 * ParseRows for each until one reads the whole text. ParseRows settles the columns on the first
 * data row through ResolveColumns and ResolveSpec, matching against the header names.
 * ChooseColumns and ChooseTable set the choices that the next ReadAgain obeys, and Description,
 * FirstRows and RepeatedXWarning report on the last successful reading.
 */
#include "goal/PointsReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <istream>
#include <locale>
#include <numeric>
#include <string_view>

#include "common/Log.h"
#include "common/SafeOpen.h"
#include "expr/NumberFormat.h"
#include "goal/GoalDefinition.h"

namespace {

// '\n' is left out because LineCursor has already split the text there; '\r' is included, so Trim
// also drops the CR of CRLF line ends.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A field in double quotes (as spreadsheets may write them) without its quotes.
std::string_view Unquote(std::string_view s) {
  s = Trim(s);
  // A lone '"' is one byte long and is kept; the text inside the quotes is trimmed again, so `"
  // 2.5 "` gives `2.5`.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = Trim(s.substr(1, s.size() - 2));
  return s;
}

// The lines of a text, numbered from 1, without their line ends.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {
    // A byte-order mark, as spreadsheets write it, is not part of the first line.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }
  // A last line without '\n' is still returned, and a text that ends in '\n' gives no empty line
  // after it: "a\nb\n" yields "a" then "b", numbered 1 and 2.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++number_;
    return true;
  }
  int Number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

// A line without its comment, trimmed; `comment` tells whether it had one.
std::string_view Content(std::string_view line, bool& comment) {
  // Everything from the first '#' on is dropped, and `comment` is true even when data stands
  // before it, as in "1 2 # note".
  const size_t hash = line.find('#');
  comment = hash != std::string_view::npos;
  return Trim(comment ? line.substr(0, hash) : line);
}

// OutOfRange is kept apart from NotNumber so that IsNumber can count a huge value as a number
// while the reading still reports it.
enum class NumberResult { Ok, NotNumber, OutOfRange };

// Whether the integer part's digit groups follow `style`'s grouping: the
// rightmost group as long as the first size, the next as the second (the last
// size repeats), the leftmost one at most as long as its size.
bool GroupsFit(const size_t* groups, size_t count, const std::string& grouping) {
  // The grouping string lists group sizes from the rightmost group on. With grouping 3,
  // "1,234,567" gives groups {1,234,567}: the two right groups have exactly 3 digits and the left
  // group has 1, so it fits. "12,34" gives {12,34}, and the 2-digit right group fails. An empty
  // grouping allows no separator at all.
  if (grouping.empty()) return false;
  size_t g = 0;
  for (size_t i = count; i-- > 0;) {
    const char size = grouping[std::min(g, grouping.size() - 1)];
    if (size <= 0 || size == CHAR_MAX) return false;  // no grouping from here on
    const size_t want = static_cast<size_t>(size);
    // Only the leftmost group may be shorter than the size, and it may not be empty; any other
    // group must match it exactly, so a trailing separator as in "1," (groups {1,0}) fails.
    if (i == 0 ? (groups[i] == 0 || groups[i] > want) : groups[i] != want) return false;
    ++g;
  }
  return true;
}

// A number: an optional sign, digits (grouped as the style says, if at all)
// with an optional fraction after the decimal point, an optional exponent.
NumberResult ParseNumber(std::string_view s, const NumberStyle& style, double& value) {
  // The number is rewritten into `plain` with '.' as the decimal point, no group separators and no
  // '+', because from_chars ignores the locale and does not accept a leading '+'. For example,
  // "+1.234,5" read with a ',' decimal point and '.' grouping becomes "1234.5".
  s = Unquote(s);
  std::string plain;
  plain.reserve(s.size() + 1);
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain += '-';
    ++i;
  }
  size_t digits = 0;
  // groupCount starts at 1 for the digits before any separator; the array's fixed length bounds
  // the groups, and a text with more of them is refused.
  size_t groups[24] = {0};  // digit groups of the integer part, left to right
  size_t groupCount = 1;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      ++groups[groupCount - 1];
      ++digits;
    } else if (style.groupSeparator != 0 && c == style.groupSeparator && c != style.decimalPoint && digits > 0) {
      if (groupCount == sizeof groups / sizeof groups[0]) return NumberResult::NotNumber;
      groups[groupCount++] = 0;
    } else {
      break;
    }
  }
  // Groups are checked only when a separator was actually seen; plain digit runs pass whatever the
  // grouping says.
  if (groupCount > 1 && !GroupsFit(groups, groupCount, style.grouping)) return NumberResult::NotNumber;
  if (i < s.size() && s[i] == style.decimalPoint) {
    plain += '.';
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      plain += s[i];
      ++digits;
    }
  }
  // `digits` counts integer and fraction digits together, so "", "-" and "." are refused here.
  if (digits == 0) return NumberResult::NotNumber;
  // An exponent needs at least one digit after its optional sign: "1e" and "1e+" are not numbers.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    const size_t start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) plain += s[i];
    if (i == start) return NumberResult::NotNumber;
  }
  // Any character left over, such as a unit in "5m" or a second decimal point, makes the whole
  // field not a number.
  if (i != s.size()) return NumberResult::NotNumber;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A value beyond the range of double, such as "1e400", reports OutOfRange rather than NotNumber.
  if (ec == std::errc::result_out_of_range) return NumberResult::OutOfRange;
  if (ec != std::errc() || end != plain.data() + plain.size()) return NumberResult::NotNumber;
  return NumberResult::Ok;
}

bool IsNumber(std::string_view s, const NumberStyle& style) {
  double v;
  // Out-of-range values count as numbers here, so header and column detection treat "1e999" as
  // data and the reading later reports its range.
  return ParseNumber(s, style, v) != NumberResult::NotNumber;
}

// Up to 40 bytes of a field for a message, cut at a character, with bytes
// that are not UTF-8 text shown as "?" (a binary file must not spoil the message).
std::string Quoted(std::string_view s) {
  std::string out;
  size_t i = 0;
  while (i < s.size() && out.size() < 40) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the UTF-8 lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three, 11110xxx four; any other lead gives 0 and is shown as "?".
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = n > 0 && i + n <= s.size();
    // Every continuation byte must have the form 10xxxxxx; a truncated or broken sequence replaces
    // only its lead byte, and the scan goes on at the next byte.
    for (size_t k = 1; valid && k < n; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!valid || c < 0x20 || c == 0x7F) {
      out += '?';
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  // The "..." tells the reader that the field went on beyond what the message shows.
  if (i < s.size()) out += "...";
  return out;
}

template <typename F>
void SplitFields(std::string_view line, char separator, F field) {
  if (separator == ' ') {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && IsSpace(line[i])) ++i;
      if (i >= line.size()) break;
      const size_t start = i;
      while (i < line.size() && !IsSpace(line[i])) ++i;
      field(line.substr(start, i - start));
    }
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    if (end == std::string_view::npos) {
      // A separator that ends the line adds no column.
      if (start < line.size() || start == 0) field(Trim(line.substr(start)));
      return;
    }
    field(Trim(line.substr(start, end - start)));
    start = end + 1;
  }
}

std::vector<std::string> Names(std::string_view line, char separator) {
  std::vector<std::string> names;
  // A header separated by tabs may have spaces inside its names.
  if (separator == ' ' && line.find('\t') != std::string_view::npos) separator = '\t';
  SplitFields(line, separator, [&](std::string_view f) { names.emplace_back(Unquote(f)); });
  return names;
}

}  // namespace

// Takes the decimal point and grouping from the global C++ locale; the group separator is taken
// only when the locale groups digits at all.
NumberStyle NumberStyle::Regional() {
  const auto& punct = std::use_facet<std::numpunct<char>>(std::locale());
  NumberStyle s;
  s.decimalPoint = punct.decimal_point();
  s.grouping = punct.grouping();
  if (!s.grouping.empty()) s.groupSeparator = punct.thousands_sep();
  return s;
}

// What one pass over the text finds out before any reading is chosen.
struct PointsReader::Scan {
  int firstData = 0;        ///< line of the first line that is not blank or a comment
  std::string_view header;  ///< its content when it is a header
  std::string_view namingComment;  ///< the last comment line before it, without "#"
  // Counts lines holding only a comment; anyComment is also set by comments that follow data on a
  // line.
  int commentLines = 0;
  bool anyComment = false;
  bool semicolon = false, comma = false;  ///< in the lines after the header
  bool oneFieldEach = true;               ///< every such line one field for white space
  int commaFields = -1;                   ///< fields for ",", the same in every line; 0 when not
  int spaceFields = -1;                   ///< fields for white space, the same in every line; 0 when not
  int rows = 0;                           ///< lines after the header that are not blank or comments
};

// Three styles are kept: the regional one, and plain ones with '.' and with ',' as decimal point.
// ReadAgain tries them in that order.
PointsReader::PointsReader(NumberStyle regional)
    : regional_(std::move(regional)), point_(NumberStyle::Plain('.')), comma_(NumberStyle::Plain(',')) {}

// Expects exactly one comma, with a non-empty side on each side of it: "2, 3" gives x "2" and y
// "3", while "a,b,c" is refused. Names are checked only later, against the header of each reading.
bool PointsReader::ChooseColumns(const std::string& spec, std::string& error) {
  const size_t comma = spec.find(',');
  if (comma == std::string::npos || spec.find(',', comma + 1) != std::string::npos) {
    error = Format(Tr("'%s' does not name two columns (X,Y: numbers from 1, or names from the header)").c_str(),
                   spec.c_str());
    return false;
  }
  const std::string x(Trim(std::string_view(spec).substr(0, comma)));
  const std::string y(Trim(std::string_view(spec).substr(comma + 1)));
  if (x.empty() || y.empty()) {
    error = Format(Tr("'%s' does not name two columns (X,Y: numbers from 1, or names from the header)").c_str(),
                   spec.c_str());
    return false;
  }
  for (const std::string* s : {&x, &y}) {
    const bool number = s->find_first_not_of("0123456789") == std::string::npos;
    // The length limit keeps std::stoi, which throws on values beyond int, from ever seeing an
    // overlong number; "0" is refused because columns count from 1.
    if (number && (s->size() > 6 || std::stoi(*s) < 1)) {
      error = Format(Tr("There is no column %s; columns are numbered from 1").c_str(), s->c_str());
      return false;
    }
  }
  xSpec_ = x;
  ySpec_ = y;
  columnsChosen_ = true;
  // Clearing the table inputs makes this choice replace any earlier table choice.
  inputSpecs_.clear();
  return true;
}

// Zero-based indexes are stored as one-based text, so (0, 2) becomes "1" and "3" and goes through
// the same ResolveSpec as a typed choice.
void PointsReader::ChooseColumns(int x, int y) {
  xSpec_ = std::to_string(x + 1);
  ySpec_ = std::to_string(y + 1);
  columnsChosen_ = true;
  inputSpecs_.clear();
}

bool PointsReader::ChooseTable(const std::string& spec, std::string& error) {
  const std::string usage =
      Format(Tr("'%s' does not name the columns of a table (A,B,...:Y: the inputs, a colon and the output, as "
                "numbers from 1 or names from the header)").c_str(),
             spec.c_str());
  // Exactly one colon must divide the inputs from the output: "a,b:y" is accepted, while "a,b" and
  // "a:b:c" are refused.
  const size_t colon = spec.find(':');
  if (colon == std::string::npos || spec.find(':', colon + 1) != std::string::npos) {
    error = usage;
    return false;
  }
  std::vector<std::string> inputs;
  std::string_view rest = std::string_view(spec).substr(0, colon);
  for (;;) {
    const size_t comma = rest.find(',');
    // substr(0, npos) takes the rest of the text, so the last input needs no comma after it; an
    // empty input such as the middle one of "a,,b:y" is refused below.
    inputs.emplace_back(Trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  const std::string output(Trim(std::string_view(spec).substr(colon + 1)));
  bool empty = output.empty();
  for (const std::string& s : inputs) empty = empty || s.empty();
  if (empty) {
    error = usage;
    return false;
  }
  if (inputs.size() > VariableTable::kMaxVariables) {
    error = Format(Tr("A goal has from 1 to %d input variables").c_str(), static_cast<int>(VariableTable::kMaxVariables));
    return false;
  }
  // The output is appended for a moment so that one loop checks every numeric spec, and then it is
  // removed again.
  inputs.push_back(output);
  for (const std::string& s : inputs) {
    const bool number = s.find_first_not_of("0123456789") == std::string::npos;
    if (number && (s.size() > 6 || std::stoi(s) < 1)) {
      error = Format(Tr("There is no column %s; columns are numbered from 1").c_str(), s.c_str());
      return false;
    }
  }
  inputs.pop_back();
  if (inputs.size() == 1) {
    // One input is the points reading of X,Y.
    xSpec_ = inputs[0];
    ySpec_ = output;
    columnsChosen_ = true;
    inputSpecs_.clear();
    return true;
  }
  inputSpecs_ = std::move(inputs);
  outputSpec_ = output;
  // columnsChosen_ is cleared so that an earlier X,Y choice gives way to the table.
  columnsChosen_ = false;
  return true;
}

// No checks are made here: a column past the file's last is reported by ResolveSpec when the file
// is read. Unlike the text form, a single input stays a table choice.
void PointsReader::ChooseTable(const std::vector<int>& inputs, int output) {
  inputSpecs_.clear();
  for (int column : inputs) inputSpecs_.push_back(std::to_string(column + 1));
  outputSpec_ = std::to_string(output + 1);
  columnsChosen_ = false;
}

// Makes variable names from header names. Letters, digits and '_' are kept, and each run of other
// characters becomes one '_', except before the first kept character. Trailing '_' are dropped, an
// empty result becomes "x" plus the input's position from 1, and a leading digit gets a '_' in
// front. Before the NameProblem check, {"Temp (C)", "Temp [C]", ""} gives "Temp_C", "Temp_C",
// "x3".
std::vector<std::string> PointsReader::TableNames(const std::vector<std::string>& raw) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    std::string name;
    for (char c : raw[i]) {
      const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      if (word)
        name += c;
      else if (!name.empty() && name.back() != '_')
        name += '_';
    }
    while (name.size() > 1 && name.back() == '_') name.pop_back();
    if (name.empty() || name == "_") name = "x" + std::to_string(i + 1);
    if (name[0] >= '0' && name[0] <= '9') name.insert(name.begin(), '_');
    if (name.size() > VariableTable::kMaxNameLength) name.resize(VariableTable::kMaxNameLength);
    if (!VariableTable::NameProblem(name).empty()) {
      // A function name, inf or ind.
      if (name.size() == VariableTable::kMaxNameLength) name.pop_back();
      name += '_';
    }
    // A repeated name is numbered; the number may repeat another name, so look again.
    const std::string base = name;
    // A repeated name gets "_2", "_3" and so on, with the base cut so that the suffix fits the
    // length limit; the second "Temp_C" above becomes "Temp_C_2".
    for (int k = 2; std::find(names.begin(), names.end(), name) != names.end(); ++k) {
      const std::string suffix = "_" + std::to_string(k);
      name = base.substr(0, std::min(base.size(), VariableTable::kMaxNameLength - suffix.size())) + suffix;
    }
    names.push_back(name);
  }
  return names;
}

// Partial results are dropped so that a failed attempt leaves nothing behind. errorLine_ takes
// `reached` when it is given, so a column failure with no line of its own still counts as reaching
// the first row when ReadAgain ranks the attempts. A line of 0 leaves the line number out of the
// message.
bool PointsReader::Fail(int line, const std::string& message, int reached) {
  points_.clear();
  table_ = GoalTable();
  errorLine_ = reached >= 0 ? reached : line;
  error_ = line > 0 ? Format("%s:%d: %s", name_.c_str(), line, message.c_str())
                    : Format("%s: %s", name_.c_str(), message.c_str());
  return false;
}

bool PointsReader::ReadFile(const std::string& path) {
  points_.clear();
  table_ = GoalTable();
  isTable_ = false;
  text_.clear();
  name_ = path;
  InputFile in;
  if (!in.Open(path)) {
    error_ = Format(Tr("Can't open file: %s for reading").c_str(), path.c_str()) + " (" + in.ReasonText() + ")";
    return false;
  }
  const std::string tooLarge = Format(Tr("%s is larger than %d MiB, more than a points file may hold").c_str(),
                                      path.c_str(), static_cast<int>(kMaxFileBytes >> 20));
  struct stat st {};
  // The size is checked before reading when stat can tell it, and again while reading below,
  // because stat may fail.
  if (::stat(path.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    error_ = tooLarge;
    return false;
  }
  std::string text;
  // The file's size when it tells it: a large file read without copies.
  if (st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size) + 1);
  char buffer[65536];
  try {
    // read() leaves a short last chunk, and gcount gives its length. Reaching the end sets
    // failbit, which ends the loop and does not count as an error; only badbit does.
    while (in.Stream()) {
      in.Stream().read(buffer, sizeof buffer);
      text.append(buffer, static_cast<size_t>(in.Stream().gcount()));
      if (text.size() > kMaxFileBytes) {
        error_ = tooLarge;
        return false;
      }
    }
  } catch (const std::exception&) {
    // An exception while reading or growing the text is turned into badbit, so it ends in the same
    // read error as a failing stream.
    in.Stream().setstate(std::ios::badbit);
  }
  if (in.Stream().bad()) {
    error_ = Tr("Error reading from file") + ": " + path;
    return false;
  }
  text_ = std::move(text);
  return ReadAgain();
}

// `name` appears only in messages; ReadAgain resets the earlier results.
bool PointsReader::Read(const std::string& text, const std::string& name) {
  text_ = text;
  name_ = name;
  return ReadAgain();
}

// One pass that decides nothing by itself: it gathers what ReadAgain and ParseRows need to choose
// and size a reading. Comment lines before the first data line are remembered, and the last one's
// text becomes namingComment.
PointsReader::Scan PointsReader::ScanText() const {
  Scan scan;
  LineCursor lines(text_);
  std::string_view line, lastComment;
  while (lines.Next(line)) {
    bool comment = false;
    const std::string_view content = Content(line, comment);
    scan.anyComment = scan.anyComment || comment;
    if (content.empty()) {
      if (comment) {
        ++scan.commentLines;
        if (scan.firstData == 0) lastComment = Trim(line.substr(line.find('#') + 1));
      }
      continue;
    }
    if (scan.firstData == 0) {
      scan.firstData = lines.Number();
      scan.namingComment = lastComment;
      // A first line without numbers is a header.
      bool number = false;
      size_t start = 0;
      // The first content line is cut at white space, ',' and ';'. `i` reaches content.size() so
      // that the last field is tested too; "time;value" holds no number and becomes the header,
      // while "1,5 2,5" holds one and is data.
      for (size_t i = 0; i <= content.size() && !number; ++i) {
        if (i < content.size() && !IsSpace(content[i]) && content[i] != ',' && content[i] != ';') continue;
        const std::string_view field = content.substr(start, i - start);
        number = !field.empty() && (IsNumber(field, point_) || IsNumber(field, comma_) || IsNumber(field, regional_));
        start = i + 1;
      }
      if (!number) {
        scan.header = content;
        // The semicolon flag also counts the header, but the comma flag does not; a comma in the
        // header is looked at later through scan.header.
        scan.semicolon = content.find(';') != std::string_view::npos;
        continue;
      }
    }
    scan.semicolon = scan.semicolon || content.find(';') != std::string_view::npos;
    scan.comma = scan.comma || content.find(',') != std::string_view::npos;
    int fields = 0;
    SplitFields(content, ' ', [&](std::string_view) { ++fields; });
    scan.oneFieldEach = scan.oneFieldEach && fields == 1;
    ++scan.rows;
    // spaceFields keeps the common count of white-space fields and falls to 0 at the first line
    // that differs.
    if (scan.spaceFields == -1)
      scan.spaceFields = fields;
    else if (scan.spaceFields != fields)
      scan.spaceFields = 0;
    fields = 0;
    SplitFields(content, ',', [&](std::string_view) { ++fields; });
    // A first row with fewer than two comma fields sets 0 at once, so a later row cannot bring
    // commaFields back.
    if (scan.commaFields == -1)
      scan.commaFields = fields >= 2 ? fields : 0;
    else if (scan.commaFields != fields)
      scan.commaFields = 0;
  }
  return scan;
}

const NumberStyle& PointsReader::StyleOf(Style style) const {
  return style == Style::Point ? point_ : style == Style::Comma ? comma_ : regional_;
}

// Can be called again on the same text after ChooseColumns or ChooseTable, to read it anew under
// the new choice.
bool PointsReader::ReadAgain() {
  points_.clear();
  table_ = GoalTable();
  isTable_ = false;
  error_.clear();
  repeatedX_ = 0;
  const Scan scan = ScanText();
  headerLine_ = scan.header.empty() ? 0 : scan.firstData;
  commentLines_ = scan.commentLines;

  // The splits to try, the likeliest first. Rows of more than two columns
  // that may be a table are not numbers in pairs, unless nothing else reads.
  const bool maybeTable =
      TableChosen() || (tableAllowed_ && !columnsChosen_ && scan.spaceFields > 2 && scan.rows > 1);
  // A plain text with no header, no comments and no choices is read as numbers in pairs, however
  // its lines are laid out.
  const bool plain = scan.header.empty() && !scan.anyComment && !columnsChosen_ && !maybeTable;
  const Split spaces = plain ? Split::Pairs : Split::WhiteSpace;
  std::vector<Split> splits;
  // A ';' anywhere leaves semicolon columns as the only split to try.
  if (scan.semicolon) {
    splits = {Split::Semicolon};
  } else if (scan.comma) {
    // When the locale uses ',' in numbers, a ',' is more likely inside a number, so white space is
    // tried first. The header or the lines can show otherwise: every line one white-space field
    // with the same two or more comma fields, as in "1,2", puts ',' first.
    const bool regionalComma = regional_.decimalPoint == ',' || regional_.groupSeparator == ',';
    const bool linesShowIt = (!scan.header.empty() && scan.header.find(',') != std::string_view::npos) ||
                             (scan.oneFieldEach && scan.commaFields >= 2);
    if (regionalComma && !linesShowIt)
      splits = {spaces, Split::Comma};
    else
      splits = {Split::Comma, spaces};
  } else {
    splits = {spaces};
  }
  // Numbers in pairs with comments between them.
  if (!plain && scan.header.empty() && !columnsChosen_ && !TableChosen() && !scan.semicolon)
    splits.push_back(Split::Pairs);

  // The first reading that reads the whole file wins; when none does, the
  // one that got furthest tells what is wrong.
  std::string bestError;
  int bestLine = -1;
  for (Split split : splits) {
    for (Style style : {Style::Regional, Style::Point, Style::Comma}) {
      // A ',' decimal point cannot occur inside fields already split at ','.
      if (style == Style::Comma && split == Split::Comma) continue;
      // A plain style with the regional decimal point, while the locale has no group separator,
      // would read exactly like the regional style, so it is skipped.
      if (style != Style::Regional && StyleOf(style).decimalPoint == regional_.decimalPoint &&
          regional_.groupSeparator == 0)
        continue;  // the same as the regional reading
      const bool ok = split == Split::Pairs ? ParsePairs(StyleOf(style)) : ParseRows(scan, split, StyleOf(style));
      if (ok) {
        reading_ = {split, style};
        // Only a row split can make a table; CountRepeatedX runs for point readings alone.
        isTable_ = split != Split::Pairs && readingTable_;
        if (!isTable_) CountRepeatedX();
        return true;
      }
      const int line = errorLine_;
      // The comparison is strict, so of two attempts failing on the same line, the one tried first
      // gives the message.
      if (line > bestLine) {
        bestLine = line;
        bestError = error_;
      }
    }
  }
  error_ = bestError;
  points_.clear();
  table_ = GoalTable();
  return false;
}

// Takes every number of the text, comments left out, two at a time regardless of lines: "1 2 3\n4"
// gives (1, 2) and (3, 4).
bool PointsReader::ParsePairs(const NumberStyle& style) {
  columnCount_ = 0;
  names_.clear();
  xColumn_ = 0;
  yColumn_ = 1;
  LineCursor lines(text_);
  std::string_view line, xText;
  bool haveX = false;
  double x = 0;
  int xLine = 0;
  while (lines.Next(line)) {
    bool comment = false;
    const std::string_view content = Content(line, comment);
    size_t i = 0;
    while (i < content.size()) {
      while (i < content.size() && IsSpace(content[i])) ++i;
      const size_t start = i;
      while (i < content.size() && !IsSpace(content[i])) ++i;
      if (i == start) break;
      const std::string_view field = content.substr(start, i - start);
      double v = 0;
      switch (ParseNumber(field, style, v)) {
        case NumberResult::NotNumber:
          return Fail(lines.Number(), Format(Tr("'%s' is not a number").c_str(), Quoted(field).c_str()));
        case NumberResult::OutOfRange:
          return Fail(lines.Number(), Format(Tr("'%s' is out of the range of numbers").c_str(), Quoted(field).c_str()));
        case NumberResult::Ok:
          break;
      }
      if (!haveX) {
        x = v;
        xText = field;
        xLine = lines.Number();
        haveX = true;
        continue;
      }
      if (static_cast<long long>(points_.size()) >= GoalDefinition::kMaxPoints)
        return Fail(0, Format(Tr("more than %lld points").c_str(), GoalDefinition::kMaxPoints));
      points_.push_back({x, v});
      haveX = false;
    }
  }
  // An x that ends the file exactly (no line end after it) is dropped, as
  // files have always been read; one with white space after it lacks its y.
  if (haveX && (text_.empty() || IsSpace(text_.back()) || text_.back() == '\n' ||
                xText.data() + xText.size() != text_.data() + text_.size()))
    return Fail(xLine, Format(Tr("the x value '%s' has no y value after it").c_str(), Quoted(xText).c_str()));
  return true;
}

// Runs once, on the first data row. Names come from the header, or else from the last comment
// before the data. They are used only when their count matches the columns and none of them is a
// number, so a commented-out row such as "# 1 2" names nothing.
bool PointsReader::ResolveColumns(const Scan& scan, char separator, int row,
                                  const std::vector<std::string_view>& fields, const NumberStyle& style) {
  names_.clear();
  std::vector<std::string> names;
  if (!scan.header.empty())
    names = Names(scan.header, separator);
  else if (!scan.namingComment.empty())
    names = Names(scan.namingComment, separator);
  bool anyNumber = false;
  for (const std::string& n : names) anyNumber = anyNumber || IsNumber(n, point_) || IsNumber(n, comma_);
  if (static_cast<int>(names.size()) == columnCount_ && !anyNumber) names_ = std::move(names);
  xColumn_ = 0;
  yColumn_ = 1;
  if (readingTable_) {
    inputColumns_.clear();
    if (TableChosen()) {
      for (const std::string& spec : inputSpecs_) {
        int column = 0;
        if (!ResolveSpec(spec, row, column)) return false;
        inputColumns_.push_back(column);
      }
      if (!ResolveSpec(outputSpec_, row, outputColumn_)) return false;
    } else {
      // Without a table choice, every numeric field of the first row is an input and the last
      // numeric one is y: "id,1,2,3" gives inputs at columns 2 and 3 and y at column 4. ParseRows
      // allows this only when more than two fields are numbers.
      for (size_t i = 0; i < fields.size(); ++i)
        if (IsNumber(fields[i], style)) inputColumns_.push_back(static_cast<int>(i));
      outputColumn_ = inputColumns_.back();
      inputColumns_.pop_back();
    }
    std::vector<int> all = inputColumns_;
    all.push_back(outputColumn_);
    std::sort(all.begin(), all.end());
    // Sorting a copy puts equal columns side by side, so a choice such as "1,2:1" is found and
    // refused.
    const auto twice = std::adjacent_find(all.begin(), all.end());
    if (twice != all.end())
      return Fail(0, Format(Tr("column %d is chosen twice").c_str(), *twice + 1), row);
    std::vector<std::string> raw;
    // With no names, every raw name is empty and TableNames numbers the inputs x1, x2 and so on.
    for (int column : inputColumns_) raw.push_back(names_.empty() ? std::string() : names_[static_cast<size_t>(column)]);
    table_.names = TableNames(raw);
    table_.columns.assign(inputColumns_.size(), std::vector<double>());
    table_.yName = names_.empty() || names_[static_cast<size_t>(outputColumn_)].empty()
                       ? std::string("y")
                       : names_[static_cast<size_t>(outputColumn_)];
    return true;
  }
  // With fewer than two numeric fields in the first row, x and y stay at columns 1 and 2, and the
  // row's non-number is reported when it is read; "a,1,2" gives x from column 2 and y from column
  // 3.
  if (!columnsChosen_) {
    // The first two columns that hold numbers (a first column of labels is skipped).
    std::vector<int> numeric;
    for (size_t i = 0; i < fields.size() && numeric.size() < 2; ++i)
      if (IsNumber(fields[i], style)) numeric.push_back(static_cast<int>(i));
    if (numeric.size() == 2) {
      xColumn_ = numeric[0];
      yColumn_ = numeric[1];
    }
    return true;
  }
  return ResolveSpec(xSpec_, row, xColumn_) && ResolveSpec(ySpec_, row, yColumn_);
}

bool PointsReader::ResolveSpec(const std::string& spec, int row, int& column) {
  // A numeric spec is one-based and is known to be at least 1 from the Choose methods, so only the
  // upper bound is checked here.
  if (spec.find_first_not_of("0123456789") == std::string::npos) {
    const int number = std::stoi(spec);
    if (number > columnCount_)
      return Fail(0, Format(Tr("there is no column %d: the file has %d columns").c_str(), number, columnCount_), row);
    column = number - 1;
    return true;
  }
  auto same = [&](const std::string& name, bool exact) {
    if (exact) return name == spec;
    return name.size() == spec.size() && std::equal(name.begin(), name.end(), spec.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  // An exact match is looked for first, then one that ignores case; with repeated names the
  // leftmost column wins.
  auto found = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return same(n, true); });
  if (found == names_.end())
    found = std::find_if(names_.begin(), names_.end(), [&](const std::string& n) { return same(n, false); });
  if (found != names_.end()) {
    column = static_cast<int>(found - names_.begin());
    return true;
  }
  if (names_.empty())
    return Fail(0, Format(Tr("there is no column named '%s': no header names the columns").c_str(), spec.c_str()),
                row);
  std::string list;
  for (const std::string& n : names_) list += (list.empty() ? "" : ", ") + n;
  return Fail(0, Format(Tr("there is no column named '%s' (the columns are: %s)").c_str(), spec.c_str(), list.c_str()),
              row);
}

// The header line is skipped by its number. The first data row fixes the column count and decides
// between table and points, and every later row must have the same count.
bool PointsReader::ParseRows(const Scan& scan, Split split, const NumberStyle& style) {
  const char separator = split == Split::Semicolon ? ';' : split == Split::Comma ? ',' : ' ';
  columnCount_ = 0;
  names_.clear();
  readingTable_ = false;
  LineCursor lines(text_);
  std::string_view line;
  std::vector<std::string_view> fields;
  int firstRow = 0;
  while (lines.Next(line)) {
    bool comment = false;
    const std::string_view content = Content(line, comment);
    if (content.empty() || lines.Number() == headerLine_) continue;
    fields.clear();
    SplitFields(content, separator, [&](std::string_view f) { fields.push_back(f); });
    const int n = lines.Number();
    if (columnCount_ == 0) {
      columnCount_ = static_cast<int>(fields.size());
      firstRow = n;
      // One field per line cannot give both x and y, so such a split fails at once and the next
      // split is tried.
      if (columnCount_ < 2) return Fail(n, Tr("one column only; x and y need two"));
      if (TableChosen()) {
        readingTable_ = true;
      } else if (tableAllowed_ && !columnsChosen_ && scan.rows > 1) {
        // One line of numbers is numbers in pairs, as it always was.
        int numeric = 0;
        for (std::string_view f : fields) numeric += IsNumber(f, style) ? 1 : 0;
        readingTable_ = numeric > 2;
      }
      if (!ResolveColumns(scan, separator, n, fields, style)) return false;
      if (readingTable_) {
        // The scan counted the rows: the columns never grow by copying.
        for (std::vector<double>& column : table_.columns) column.reserve(static_cast<size_t>(scan.rows));
        table_.y.reserve(static_cast<size_t>(scan.rows));
      }
    } else if (static_cast<int>(fields.size()) != columnCount_) {
      return Fail(n, Format(Tr("%d columns, where line %d has %d").c_str(), static_cast<int>(fields.size()), firstRow,
                            columnCount_));
    }
    auto number = [&](int column, double& v) {
      const std::string_view field = fields[static_cast<size_t>(column)];
      // An empty field, or empty quotes, is reported by its column instead of as "'' is not a
      // number".
      if (Unquote(field).empty()) return Fail(n, Format(Tr("column %d is empty").c_str(), column + 1));
      switch (ParseNumber(field, style, v)) {
        case NumberResult::NotNumber:
          // A table names the column too: its rows have many.
          return Fail(n, readingTable_ ? Format(Tr("'%s' in column %d is not a number").c_str(),
                                                Quoted(field).c_str(), column + 1)
                                       : Format(Tr("'%s' is not a number").c_str(), Quoted(field).c_str()));
        case NumberResult::OutOfRange:
          return Fail(n, readingTable_ ? Format(Tr("'%s' in column %d is out of the range of numbers").c_str(),
                                                Quoted(field).c_str(), column + 1)
                                       : Format(Tr("'%s' is out of the range of numbers").c_str(),
                                                Quoted(field).c_str()));
        case NumberResult::Ok:
          break;
      }
      return true;
    };
    if (readingTable_) {
      const long long width = static_cast<long long>(inputColumns_.size()) + 1;
      // The limit applies to all values, y included: with 3 inputs each row adds 4, and the row is
      // refused before any of its values is stored.
      if (static_cast<long long>(table_.y.size() + 1) * width > GoalTable::kMaxValues)
        return Fail(0, Format(Tr("more than %lld numbers").c_str(), GoalTable::kMaxValues));
      for (size_t k = 0; k < inputColumns_.size(); ++k) {
        double v = 0;
        if (!number(inputColumns_[k], v)) return false;
        table_.columns[k].push_back(v);
      }
      double y = 0;
      if (!number(outputColumn_, y)) return false;
      table_.y.push_back(y);
      continue;
    }
    double xy[2] = {0, 0};
    if (!number(xColumn_, xy[0]) || !number(yColumn_, xy[1])) return false;
    if (static_cast<long long>(points_.size()) >= GoalDefinition::kMaxPoints)
      return Fail(0, Format(Tr("more than %lld points").c_str(), GoalDefinition::kMaxPoints));
    points_.push_back({xy[0], xy[1]});
  }
  // With no rows, ResolveColumns never ran, so the header alone gives the names and the column
  // count, and the reading succeeds with nothing read.
  if (columnCount_ == 0 && !scan.header.empty()) {
    // A header and no rows: the names still tell the columns.
    names_ = Names(scan.header, separator);
    columnCount_ = static_cast<int>(names_.size());
  }
  return true;
}

// A preview of up to `count` data rows, split as the successful reading split them, with the
// header skipped and each field unquoted and made printable. Numbers in pairs have no rows to
// show, so they give none.
std::vector<std::vector<std::string>> PointsReader::FirstRows(std::size_t count) const {
  std::vector<std::vector<std::string>> rows;
  if (reading_.split == Split::Pairs || columnCount_ == 0) return rows;
  const char separator = reading_.split == Split::Semicolon ? ';' : reading_.split == Split::Comma ? ',' : ' ';
  LineCursor lines(text_);
  std::string_view line;
  while (rows.size() < count && lines.Next(line)) {
    bool comment = false;
    const std::string_view content = Content(line, comment);
    if (content.empty() || lines.Number() == headerLine_) continue;
    rows.emplace_back();
    SplitFields(content, separator, [&](std::string_view f) { rows.back().push_back(Quoted(Unquote(f))); });
  }
  return rows;
}

// Counts each point whose x equals the x of a point before it in the file. For x values 3, 1, 3, 1
// the count is 2, and the earliest repeat in the file is the third point, so firstRepeatedX_ is 3.
void PointsReader::CountRepeatedX() {
  repeatedX_ = 0;
  if (points_.size() < 2) return;
  // The points in order of x, those of one x in the file's order: each but
  // the first of a run repeats an earlier point's x, wherever it is in the file.
  std::vector<size_t> order(points_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points_[a].x < points_[b].x; });
  size_t first = points_.size();
  for (size_t i = 1; i < order.size(); ++i) {
    if (points_[order[i]].x != points_[order[i - 1]].x) continue;
    ++repeatedX_;
    first = std::min(first, order[i]);
  }
  // firstRepeatedX_ is written only when there is a repeat; RepeatedXWarning reads it only then.
  if (repeatedX_ > 0) firstRepeatedX_ = points_[first].x;
}

// Builds a one-line summary of the reading: the split, the decimal point, the header line, the
// number of comment lines, and which columns gave the values, labelled from 1 with their header
// names when there are any.
std::string PointsReader::Description() const {
  auto label = [&](int column) {
    return names_.empty() ? std::to_string(column + 1)
                          : Format("%d (%s)", column + 1, names_[static_cast<size_t>(column)].c_str());
  };
  std::string how;
  switch (reading_.split) {
    case Split::Pairs:
      how = Tr("numbers in pairs");
      break;
    case Split::WhiteSpace:
      how = Tr("columns separated by white space");
      break;
    case Split::Semicolon:
      how = Tr("columns separated by ';'");
      break;
    case Split::Comma:
      how = Tr("columns separated by ','");
      break;
  }
  how += ", " + Format(Tr("'%c' as decimal point").c_str(), StyleOf(reading_.style).decimalPoint);
  if (headerLine_ > 0) how += ", " + Format(Tr("header on line %d").c_str(), headerLine_);
  if (commentLines_ > 0) how += ", " + Format(Tr("comment lines: %d").c_str(), commentLines_);
  if (isTable_) {
    std::string inputs;
    for (int column : inputColumns_) inputs += (inputs.empty() ? "" : ", ") + label(column);
    how += ", " + Format(Tr("inputs from columns %s and y from column %s of %d").c_str(), inputs.c_str(),
                         label(outputColumn_).c_str(), columnCount_);
    return Format(Tr("%s: %s; rows read: %zu").c_str(), name_.c_str(), how.c_str(), table_.Rows());
  }
  // x and y columns are named only when they could be in doubt, that is, with more than two
  // columns or a chosen pair.
  if (reading_.split != Split::Pairs && (columnCount_ > 2 || columnsChosen_)) {
    how += ", " + Format(Tr("x from column %s and y from column %s of %d").c_str(), label(xColumn_).c_str(),
                         label(yColumn_).c_str(), columnCount_);
  }
  return Format(Tr("%s: %s; points read: %zu").c_str(), name_.c_str(), how.c_str(), points_.size());
}

std::string PointsReader::RepeatedXWarning() const {
  // Empty after a table reading and when no x repeats, since CountRepeatedX runs for point
  // readings only.
  if (repeatedX_ == 0) return std::string();
  return Format(Tr("%s: %zu point(s) repeat the x of another point (the first such x is %s); the goal keeps one "
                   "point for each x").c_str(),
                name_.c_str(), repeatedX_, FormatNumber(firstRepeatedX_).c_str());
}
