/*
 * Compiles the text of a formula into an expression tree owned by an ElHolder. Compile runs five
 * passes in a fixed order over the one member token vector: ReadTokens fills it, CheckCalls and
 * CheckOperands only read it, ToPostfix rewrites it in place, and BuildTree consumes it. Each pass
 * runs only when every earlier one returned true, so the later passes rely on the shape that the
 * checks proved. The first failure records its code and byte offset through Fail and stops the
 * chain, and the tokens are cleared after every call.
 */
#include "expr/Compiler.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/Log.h"

namespace {

// Values of Token::kind; their order must match the numbers 0 to 5 listed for that field.
enum TokenKind { kNumber = 0, kVariable, kOperator, kFunction, kParenthesis, kComma };

// Indexed by Compiler::Error, so the texts must stay in the enum's order; TR_NOOP only marks them,
// and ErrorText translates when called.
const char* const kCompilerErrors[Compiler::kErrorCount] = {
    TR_NOOP("No error"),
    TR_NOOP("Wrong number"),
    TR_NOOP("Wrong function name"),
    TR_NOOP("Wrong function or variable"),
    TR_NOOP("Wrong symbol"),
    TR_NOOP("Expression is empty"),
    TR_NOOP("Comma is not for a function"),
    TR_NOOP("Wrong comma"),
    TR_NOOP("No opening parantheses"),
    TR_NOOP("Wrong type"),
    TR_NOOP("No closing parantheses"),
    TR_NOOP("Function needs an argument"),
    TR_NOOP("No opening parantheses for a function"),
    TR_NOOP("Wrong closing parantheses"),
    TR_NOOP("Wrong number of a function args"),
    TR_NOOP("No arguments for operation or function"),
    TR_NOOP("No operation before"),
    TR_NOOP("No first arg for operation"),
    TR_NOOP("No operation for argument"),
    TR_NOOP("Empty parantheses"),
    TR_NOOP("No argument for operation"),
    TR_NOOP("No second argument for operation"),
    TR_NOOP("Expression is nested too deeply"),
};

// Longest run of letters that ReadTokens accepts as one name; a longer run fails with
// kWrongFunctionName.
constexpr int kMaxIdentifier = 30;
// Guarantees that the length cap in NamesVariableWithDigits and ReadTokens never rejects a real
// variable name.
static_assert(kMaxIdentifier >= static_cast<int>(VariableTable::kMaxNameLength),
              "every variable name must be readable as one word");

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Digits are left out so that a word can be split into its letters and a following number.
bool IsIdentChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// Length of the word [A-Za-z_][A-Za-z0-9_]* that starts at `s`, where
// s[0] is a letter or "_".
int WordLength(const char* s) {
  int length = 0;
  while (IsIdentChar(s[length]) || IsDigit(s[length])) ++length;
  return length;
}

// Length of the longest prefix of `s` that is a decimal floating-point number
// with the decimal separator `point`: digits, an optional fraction, an
// optional exponent. Hexadecimal and the words inf and nan are not numbers.
size_t ScanNumber(const char* s, const char* point) {
  const size_t pointLen = std::strlen(point);
  size_t i = 0, digits = 0;
  while (IsDigit(s[i])) ++i, ++digits;
  // The separator is matched as a whole string, since a locale's decimal point may be longer than
  // one byte.
  if (pointLen > 0 && std::strncmp(s + i, point, pointLen) == 0) {
    size_t j = i + pointLen, fraction = 0;
    while (IsDigit(s[j])) ++j, ++fraction;
    // A separator counts only with a digit on at least one side: ".5" and "5." both give 2, and a
    // lone "." gives 0.
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  // No digits at all makes the caller report kWrongNumber; with "," as the separator, a leading
  // "." also ends here.
  if (digits == 0) return 0;
  // An exponent is taken only when a digit follows the e and its optional sign: "1e5" gives 3,
  // while "1e" and "1e+" give 1 and leave the "e" for the next token.
  if (s[i] == 'e' || s[i] == 'E') {
    size_t j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (IsDigit(s[j])) {
      while (IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

std::string Compiler::ErrorText(int code) {
  // Codes outside [0, kErrorCount) give an empty text instead of reading past the table.
  if (code < 0 || code >= kErrorCount) return std::string();
  return Tr(kCompilerErrors[code]);
}

// Returns false so that a pass can end with return Fail(...); each pass stops at its first
// failure, so the first error found is the one kept.
bool Compiler::Fail(int code, int position) {
  errorCode = code;
  errorPosition = position;
  return false;
}

// Resets the error state and binds the table before any pass runs, because the passes read both
// through members.
std::unique_ptr<ElHolder> Compiler::Compile(const std::string& text, const VariableTable& table) {
  errorCode = kNoError;
  errorPosition = 0;
  variables = &table;
  tokens.clear();
  // Only capacity; longer texts still work.
  tokens.reserve(200);
  std::unique_ptr<ElHolder> holder;
  // Short-circuit order matters: ToPostfix and BuildTree assume balanced parentheses, right call
  // arities and alternating operands.
  if (ReadTokens(text.c_str()) && CheckCalls() && CheckOperands()) {
    ToPostfix();
    holder = BuildTree();
  }
  // Cleared on success and on failure alike, so no tokens outlive the call; the table pointer
  // stays set.
  tokens.clear();
  return holder;
}

// A name with digits is read whole when it names a variable of the table
// (x1, len_2). Otherwise the word is read as before: its letters, then a
// number, so no text that compiled over a table of letter names changes.
bool Compiler::NamesVariableWithDigits(const char* word, Token& token) const {
  // letters counts only the leading letters and underscores, while length also covers the digits
  // and any later letters, so the two differ only when the word holds a digit.
  int letters = 0;
  while (IsIdentChar(word[letters])) ++letters;
  const int length = WordLength(word);
  // A word without digits is left to the letters branch of ReadTokens; an overlong word cannot be
  // a variable name, by the static_assert above.
  if (length == letters || length > kMaxIdentifier) return false;
  // Example over the table {x, x1}: "x1" finds x1 and is read whole, while "x12" finds nothing, so
  // ReadTokens reads x and then 12.
  const int index = variables->Find(std::string(word, static_cast<size_t>(length)));
  if (index < 0) return false;
  token.kind = kVariable;
  token.id = index;
  return true;
}

// Pass 1: the token list.
bool Compiler::ReadTokens(const char* text) {
  if (text[0] == '\0') return Fail(kEmpty, 0);
  // Uses the C locale's numeric category, the same one strtod reads below, so ScanNumber and
  // strtod agree on the separator.
  const char* point = std::localeconv()->decimal_point;
  if (point == nullptr) point = ".";
  std::string buffer;
  for (int pos = 0; text[pos] != '\0';) {
    const char c = text[pos];
    Token token;
    token.position = pos;
    if (c == '(' || c == ')') {
      token.kind = kParenthesis;
      token.id = c == '(' ? kOpOpenPar : kOpClosePar;
      ++pos;
    } else if (IsDigit(c) || c == '.') {
      const size_t length = ScanNumber(text + pos, point);
      if (length == 0) return Fail(kWrongNumber, pos);
      // Copying only the scanned prefix keeps strtod from reading further than ScanNumber
      // accepted, for example a hexadecimal form. Example: "2.5e3x" copies "2.5e3", which gives
      // 2500, and the x is read as the next token.
      buffer.assign(text + pos, length);
      char* end = nullptr;
      token.kind = kNumber;
      token.value = std::strtod(buffer.c_str(), &end);  // overflow gives inf, taken as it is
      if (end == buffer.c_str()) return Fail(kWrongNumber, pos);
      // Advances by what strtod consumed, which stays within the copied prefix.
      pos += static_cast<int>(end - buffer.c_str());
    } else if (IsIdentChar(c) && NamesVariableWithDigits(text + pos, token)) {
      pos += WordLength(text + pos);
    } else if (IsIdentChar(c)) {
      // A word of letters names a function, inf, ind or a variable; its
      // digits, if any follow, are a number of their own ("x2" is x, then 2).
      int length = 0;
      while (IsIdentChar(text[pos + length])) ++length;
      if (length > kMaxIdentifier) return Fail(kWrongFunctionName, pos);
      const std::string name(text + pos, static_cast<size_t>(length));
      if (name == "inf") {
        token.kind = kNumber;
        token.value = HUGE_VAL;
      } else if (name == "ind") {
        token.kind = kNumber;
        // acos of -2 lies outside its domain and gives a NaN; the minus flips its sign bit.
        token.value = -std::acos(-2.0);
      } else {
        token.id = -1;
        // Function names are looked up before variables, so in this branch a variable named like a
        // function is never reached.
        for (int row = 0; row < kOperationCount; ++row)
          if (name == OperationTable[row].name) {
            token.kind = kFunction;
            token.id = row;
            break;
          }
        if (token.id < 0) {
          const int index = variables->Find(name);
          if (index < 0) return Fail(kWrongFunctionOrVariable, pos);
          token.kind = kVariable;
          token.id = index;
        }
      }
      pos += length;
    } else if (c == ',') {
      token.kind = kComma;
      token.id = kOpComma;
      ++pos;
    } else {
      token.id = -1;
      // The first row whose name begins with this character gives the operator; a character that
      // begins no row's name fails with kWrongSymbol.
      for (int row = 0; row < kOperationCount; ++row)
        if (OperationTable[row].name[0] == c) {
          token.id = row;
          break;
        }
      if (token.id < 0) return Fail(kWrongSymbol, pos);
      token.kind = kOperator;
      // "-" is binary unless it opens the text or follows an operator or "(".
      if (token.id == kOpNeg && !tokens.empty()) {
        const Token& previous = tokens.back();
        const bool unary = previous.kind == kOperator ||
                           (previous.kind == kParenthesis && previous.id == kOpOpenPar);
        if (!unary) token.id = kOpMinus;
      }
      ++pos;
    }
    tokens.push_back(token);
  }
  return true;
}

// Pass 2: function calls and parentheses.
bool Compiler::CheckCalls() {
  // One frame for each open call or plain "(": count is the number of arguments seen so far, and
  // awaiting means that the next operand starts a new argument.
  struct Frame {
    int kind;  // operation code of a call, or kOpOpenPar
    int position;
    int count;
    bool awaiting;
  };
  std::vector<Frame> stack;
  // Stays on the nearest call frame while plain "(" frames sit above it, so operands inside nested
  // parentheses count for that call.
  int innermost = -1;  // index of the innermost call frame
  auto topmostCall = [&stack]() {
    for (int i = static_cast<int>(stack.size()) - 1; i >= 0; --i)
      if (stack[i].kind != kOpOpenPar) return i;
    return -1;
  };
  for (size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    switch (token.kind) {
      case kNumber:
      case kVariable:
        // Only the first operand of an argument counts; clearing awaiting keeps the rest of the
        // argument, as in "f(a+b)", from adding more.
        if (innermost >= 0 && stack[innermost].awaiting) {
          ++stack[innermost].count;
          stack[innermost].awaiting = false;
        }
        break;
      case kOperator:
        break;
      case kFunction:
        // A function name must be followed at once by "(", so the call frame pushed below is
        // always topped by that call's own "(" frame.
        if (t + 1 >= tokens.size() || tokens[t + 1].kind != kParenthesis ||
            tokens[t + 1].id != kOpOpenPar)
          return Fail(kNoOpeningParenForFunction, token.position);
        // A nested call is itself an argument of the enclosing call.
        if (innermost >= 0 && stack[innermost].awaiting) {
          ++stack[innermost].count;
          stack[innermost].awaiting = false;
        }
        // Starts out awaiting its first argument, so "f()" fails when its closing parenthesis
        // arrives.
        stack.push_back({token.id, token.position, 0, true});
        innermost = static_cast<int>(stack.size()) - 1;
        break;
      case kParenthesis:
        if (token.id == kOpOpenPar) {
          stack.push_back({kOpOpenPar, token.position, 0, false});
          break;
        }
        if (stack.empty()) return Fail(kWrongClosingParen, token.position);
        stack.pop_back();
        // Once the "(" frame is gone, a call frame directly below means that this ")" closed that
        // call's argument list.
        if (!stack.empty() && stack.back().kind != kOpOpenPar) {
          const Frame call = stack.back();
          stack.pop_back();
          if (call.awaiting) return Fail(kFunctionNeedsArgument, call.position);
          // Example with arity 2: in "f(a,b)", a counts, the comma sets awaiting, and b counts
          // again, so at ")" the count of 2 matches; "f(a)" fails here at the position of f.
          if (call.count != OperationTable[call.kind].arity) return Fail(kWrongArgCount, call.position);
          // The enclosing call, if any, becomes innermost again; with none left it is -1.
          innermost = topmostCall();
        }
        break;
      case kComma:
        // A comma outside every call is rejected; two commas in a row, or a comma right after the
        // call's "(", fail with kFunctionNeedsArgument.
        if (innermost < 0) return Fail(kCommaNotForFunction, token.position);
        if (stack[innermost].awaiting) return Fail(kFunctionNeedsArgument, token.position);
        stack[innermost].awaiting = true;
        break;
    }
  }
  // Reported at the innermost unclosed "(", which for a call is the parenthesis after its name.
  if (!stack.empty()) return Fail(kNoClosingParen, stack.back().position);
  return true;
}

// Pass 3: operands and operators alternate.
bool Compiler::CheckOperands() {
  // The state of an enclosing level, saved at each "(" and restored at its ")".
  struct Level {
    bool hasOperand;
    bool pending;
    int position;
  };
  std::vector<Level> saved;
  // hasOperand means the current level holds a finished operand; pending means an operator still
  // waits for its right operand. Together they decide whether each next token may come.
  bool hasOperand = false, pending = false;
  for (size_t t = 0; t < tokens.size(); ++t) {
    const Token& token = tokens[t];
    switch (token.kind) {
      case kNumber:
      case kVariable:
        // Two operands with no operator between them, as in "x 2" or, over the table {x}, "x2".
        if (hasOperand && !pending) return Fail(kNoOperationForArgument, token.position);
        hasOperand = true;
        pending = false;
        break;
      case kOperator:
        if (OperationTable[token.id].arity == 1) {
          // A unary operator may start a level or follow another operator, but not a finished
          // operand; it leaves its level empty and waiting.
          if (hasOperand && !pending) return Fail(kNoOperationBefore, token.position);
          hasOperand = false;
          pending = true;
        } else {
          if (!hasOperand) return Fail(kNoFirstArg, token.position);
          pending = true;
        }
        break;
      // A function adds nothing here: its parenthesised argument list counts as one operand at its
      // ")".
      case kFunction:
        break;
      case kParenthesis:
        if (token.id == kOpOpenPar) {
          saved.push_back({hasOperand, pending, token.position});
          hasOperand = pending = false;
          break;
        }
        if (!hasOperand) {
          if (!pending) return Fail(kEmptyParens, token.position);
          // tokens[t - 1] exists, since any ")" that passed CheckCalls follows a "(".
          return Fail(kNoArgument, tokens[t - 1].position);
        }
        if (pending) return Fail(kNoSecondArgument, tokens[t - 1].position);
        {
          // saved is not empty, because CheckCalls matched every ")" with an earlier "(".
          const Level outer = saved.back();
          saved.pop_back();
          // The closed group is the right operand of a waiting operator or the first operand of
          // its level; after a finished operand, as in "2(3)", it fails at the group's "(".
          if (outer.pending) {
            hasOperand = true;
            pending = false;
          } else if (!outer.hasOperand) {
            hasOperand = true;
          } else {
            return Fail(kNoOperationForArgument, outer.position);
          }
        }
        break;
      case kComma:
        break;
    }
  }
  // tokens is not empty here: ReadTokens rejected empty text and pushes one token for each step it
  // reads.
  if (!hasOperand) return Fail(kNoArgument, tokens.back().position);
  if (pending) return Fail(kNoSecondArgument, tokens.back().position);
  return true;
}

// Pass 4: postfix order, written over the token list from its start.
void Compiler::ToPostfix() {
  // Holds functions, operators and "(" that are not written yet.
  std::vector<Token> stack;
  size_t out = 0;
  auto priority = [](const Token& t) { return OperationTable[t.id].priority; };
  for (size_t t = 0; t < tokens.size(); ++t) {
    // Copied because a write at out can land on index t itself; out never passes t, since each
    // written token was read at or before t and parentheses and commas are never written.
    const Token token = tokens[t];
    switch (token.kind) {
      case kNumber:
      case kVariable:
        tokens[out++] = token;
        break;
      case kFunction:
        stack.push_back(token);
        break;
      case kOperator: {
        const int own = priority(token);
        const bool right = OperationTable[token.id].rightAssociative;
        // Entries of equal priority are popped only for left-associative operators, so "a o b o c"
        // gives a b o c o for a left-associative o and a b c o o for a right-associative one. The
        // test applies to whatever is on top, "(" and function entries included, by their table
        // priorities.
        while (!stack.empty() && (right ? priority(stack.back()) > own : priority(stack.back()) >= own)) {
          tokens[out++] = stack.back();
          stack.pop_back();
        }
        stack.push_back(token);
        break;
      }
      case kParenthesis:
        if (token.id == kOpOpenPar) {
          stack.push_back(token);
          break;
        }
        while (!stack.empty() && !(stack.back().kind == kParenthesis && stack.back().id == kOpOpenPar)) {
          tokens[out++] = stack.back();
          stack.pop_back();
        }
        if (!stack.empty()) stack.pop_back();
        // A function under the "(" just dropped owns that argument list and is written right after
        // its arguments: "f(a+b)" gives a b + f.
        if (!stack.empty() && stack.back().kind == kFunction) {
          tokens[out++] = stack.back();
          stack.pop_back();
        }
        break;
      // Commas write nothing; the arguments simply stay in order ahead of their function.
      default:
        break;
    }
  }
  // Drops the leftover input slots before appending what remains on the stack, top first.
  tokens.resize(out);
  while (!stack.empty()) {
    tokens.push_back(stack.back());
    stack.pop_back();
  }
}

// Pass 5: the tree.
std::unique_ptr<ElHolder> Compiler::BuildTree() {
  // depth counts the nodes on the longest path down from this node, a leaf counting as 1.
  struct Item {
    std::unique_ptr<Element> node;
    int position;
    int depth;
  };
  std::vector<Item> stack;
  for (const Token& token : tokens) {
    if (token.kind == kNumber) {
      stack.push_back({std::make_unique<ElConst>(token.value), token.position, 1});
      continue;
    }
    if (token.kind == kVariable) {
      stack.push_back({std::make_unique<ElVar>(variables, static_cast<unsigned>(token.id)), token.position, 1});
      continue;
    }
    // The row's arity decides below whether the new node is filled as an ElOpFn1 or as an ElOpFn2.
    std::unique_ptr<Element> node = OperationTable[token.id].create();
    if (stack.empty()) {
      Fail(kNoArguments, token.position);
      return nullptr;
    }
    int depth;
    if (OperationTable[token.id].arity == 1) {
      depth = stack.back().depth + 1;
      static_cast<ElOpFn1&>(*node).child = std::move(stack.back().node);
      stack.pop_back();
    } else {
      // The right operand is on top of the stack, since it was written last.
      Item right = std::move(stack.back());
      stack.pop_back();
      if (stack.empty()) {
        Fail(kNoArguments, token.position);
        return nullptr;
      }
      Item left = std::move(stack.back());
      stack.pop_back();
      // Example: "1+2*3" is 1 2 3 * + in postfix, so the * node gets depth 2 and the + node depth
      // 3.
      depth = 1 + (left.depth > right.depth ? left.depth : right.depth);
      auto& op = static_cast<ElOpFn2&>(*node);
      op.left = std::move(left.node);
      op.right = std::move(right.node);
    }
    // Stops before the tree grows deeper than LoadNode accepts when the tree is read back.
    if (depth > kMaxTreeDepth) {
      Fail(kTooDeep, token.position);
      return nullptr;
    }
    stack.push_back({std::move(node), token.position, depth});
  }
  // Pass 3 leaves exactly one operand; anything else is reported, not guessed.
  if (stack.size() != 1) {
    Fail(kNoArguments, stack.empty() ? 0 : stack.back().position);
    return nullptr;
  }
  // Apart from the table, the holder's fields keep their defaults.
  return std::make_unique<ElHolder>(std::move(stack.back().node), variables);
}
