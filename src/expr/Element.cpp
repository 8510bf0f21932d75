/*
 * Implements the expression nodes: cloning, evaluation, a byte encoding for saving and loading,
 * and whole-tree helpers for size, depth, highest variable index and copying into an existing
 * tree. A node is a constant, a variable index into a table it does not own, or an operation from
 * OperationTable with one child or with a left and a right child. The encoding is pre-order: each
 * node writes a tag byte of its class times 64 plus its code, a constant adds eight bytes of its
 * double, and the children follow, left before right. LoadNode reads that order back and limits
 * nesting to kMaxTreeDepth, the same bound the compiler puts on new trees.
 */
#include "expr/Element.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "common/Log.h"
#include "expr/MathFunctions.h"

// ---------------------------------------------------------------- Clone

std::unique_ptr<Element> ElConst::Clone() const { return std::make_unique<ElConst>(value); }

// The clone refers to the same table as the original.
std::unique_ptr<Element> ElVar::Clone() const { return std::make_unique<ElVar>(variables, index); }

std::unique_ptr<Element> ElOpFn1::Clone() const {
  // create() makes an empty node of the same operation, whose child is then filled with a deep
  // copy.
  auto node = OperationTable[TypeCode()].create();
  static_cast<ElOpFn1&>(*node).child = child->Clone();
  return node;
}

std::unique_ptr<Element> ElOpFn2::Clone() const {
  auto node = OperationTable[TypeCode()].create();
  auto& op = static_cast<ElOpFn2&>(*node);
  op.left = left->Clone();
  op.right = right->Clone();
  return node;
}

// Loops down the only or right child and recurses only on left children, so the recursion depth
// follows how deeply left subtrees nest. Example: a binary node over two constants gives 1 + 1 + 1
// = 3.
int TreeSize(const Element& root) {
  int count = 0;
  const Element* node = &root;
  for (;;) {
    ++count;
    switch (node->KindArity()) {
      case 0:
        return count;
      case 1:
        node = static_cast<const ElOpFn1*>(node)->child.get();
        break;
      default: {
        const auto* two = static_cast<const ElOpFn2*>(node);
        count += TreeSize(*two->left);
        node = two->right.get();
      }
    }
  }
}

int TreeDepth(const Element& root) {
  // Depth-first with a stack of its own: no recursion, whatever the tree.
  std::vector<std::pair<const Element*, int>> stack{{&root, 1}};
  int deepest = 0;
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    switch (node->KindArity()) {
      case 0:
        break;
      case 1:
        stack.push_back({static_cast<const ElOpFn1*>(node)->child.get(), depth + 1});
        break;
      default:
        stack.push_back({static_cast<const ElOpFn2*>(node)->left.get(), depth + 1});
        stack.push_back({static_cast<const ElOpFn2*>(node)->right.get(), depth + 1});
    }
  }
  return deepest;
}

int HighestVariable(const Element& root) {
  std::vector<const Element*> stack{&root};
  // Stays -1 when the tree holds no variable node.
  int highest = -1;
  while (!stack.empty()) {
    const Element* node = stack.back();
    stack.pop_back();
    if (node->kind == Element::kKindVar) {
      highest = std::max(highest, static_cast<int>(static_cast<const ElVar*>(node)->index));
      continue;
    }
    switch (node->KindArity()) {
      case 0:
        break;
      case 1:
        stack.push_back(static_cast<const ElOpFn1*>(node)->child.get());
        break;
      default:
        stack.push_back(static_cast<const ElOpFn2*>(node)->left.get());
        stack.push_back(static_cast<const ElOpFn2*>(node)->right.get());
    }
  }
  return highest;
}

// Makes target's tree equal to source, keeping target nodes of the same kind and overwriting their
// values, and cloning a fresh subtree wherever the kinds differ or target is null; returns the
// node count of the result.
int AssignTree(std::unique_ptr<Element>& target, const Element& source) {
  std::unique_ptr<Element>* link = &target;
  const Element* from = &source;
  int count = 0;
  for (;;) {
    Element* to = link->get();
    // Holder nodes are always cloned, never reused in place.
    if (!to || to->kind != from->kind || from->kind == kOpHolder) {
      *link = from->Clone();
      return count + TreeSize(*from);
    }
    ++count;
    switch (from->kind) {
      case Element::kKindConst:
        static_cast<ElConst*>(to)->value = static_cast<const ElConst*>(from)->value;
        return count;
      case Element::kKindVar: {
        auto* var = static_cast<ElVar*>(to);
        const auto* fromVar = static_cast<const ElVar*>(from);
        var->variables = fromVar->variables;
        var->index = fromVar->index;
        return count;
      }
      default:
        if (from->KindArity() == 1) {
          link = &static_cast<ElOpFn1*>(to)->child;
          from = static_cast<const ElOpFn1*>(from)->child.get();
        } else {
          const auto* two = static_cast<const ElOpFn2*>(from);
          // Recurses on the left and loops on the right, as TreeSize does, so the count adds the
          // left subtree's nodes.
          count += AssignTree(static_cast<ElOpFn2*>(to)->left, *two->left);
          link = &static_cast<ElOpFn2*>(to)->right;
          from = two->right.get();
        }
    }
  }
}

// The class becomes the top two bits of each tag byte; LoadNode reads class 0 as a constant, 1 as
// a variable, and 2 and 3 as operations.
int ElOpFn1::NodeClass() const { return OperationTable[TypeCode()].isOperator ? 2 : 3; }

// ---------------------------------------------------------------- Evaluate
// The functions are those of MathFunctions.h, which the block evaluator
// (FlatProgram) matches bit for bit.

double ElNeg::Evaluate() const { return -child->Evaluate(); }

double ElPow::Evaluate() const {
  const double base = left->Evaluate();
  const double exponent = right->Evaluate();
  // Any infinite or NaN operand gives negative infinity, not the limit.
  if (!std::isfinite(base) || !std::isfinite(exponent)) return -HUGE_VAL;
  return fzmath::Pow(base, exponent);
}

// The left value is stored first so that the left operand is always evaluated before the right;
// the two operands of * have no fixed order of evaluation in C++.
double ElMult::Evaluate() const {
  const double l = left->Evaluate();
  return l * right->Evaluate();
}

double ElDiv::Evaluate() const {
  const double l = left->Evaluate();
  return l / right->Evaluate();
}

double ElPlus::Evaluate() const {
  const double l = left->Evaluate();
  return l + right->Evaluate();
}

double ElMinus::Evaluate() const {
  const double l = left->Evaluate();
  return l - right->Evaluate();
}

double ElSin::Evaluate() const { return fzmath::Sin(child->Evaluate()); }
double ElCos::Evaluate() const { return fzmath::Cos(child->Evaluate()); }
double ElTan::Evaluate() const { return fzmath::Tan(child->Evaluate()); }
double ElASin::Evaluate() const { return fzmath::ASin(child->Evaluate()); }
double ElACos::Evaluate() const { return fzmath::ACos(child->Evaluate()); }

double ElATan::Evaluate() const {
  const double v = child->Evaluate();
  // Infinite or NaN argument: negative infinity, not the limit.
  return std::isfinite(v) ? fzmath::ATan(v) : -HUGE_VAL;
}

// Calls std::sqrt directly rather than an fzmath function.
double ElSqrt::Evaluate() const { return std::sqrt(child->Evaluate()); }

double ElExp::Evaluate() const {
  const double v = child->Evaluate();
  // Infinite or NaN argument: positive infinity, also for -inf.
  return std::isfinite(v) ? fzmath::Exp(v) : HUGE_VAL;
}

double ElLog::Evaluate() const { return fzmath::Log10(child->Evaluate()); }
double ElLn::Evaluate() const { return fzmath::Ln(child->Evaluate()); }

// ---------------------------------------------------------------- Save

namespace {

bool PutByte(std::ostream& out, int byte) {
  out.put(static_cast<char>(byte));
  return static_cast<bool>(out);
}

// Example: a function node, class 3, with code 5 gives the byte 197; the code must fit in 6 bits
// to be read back apart from the class.
int Tag(const Element& e, int code) { return e.NodeClass() * 64 + code; }

}  // namespace

bool ElConst::Save(std::ostream& out) const {
  // The double bit for bit, little-endian, whatever the host's byte order.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char bytes[8];
  // Byte i holds bits 8i to 8i+7, so the lowest byte is written first; LoadNode reassembles them
  // with the reverse loop.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  if (!PutByte(out, Tag(*this, 0))) return false;
  out.write(bytes, 8);
  return static_cast<bool>(out);
}

// The variable's index goes in the code bits, and no further bytes follow.
bool ElVar::Save(std::ostream& out) const { return PutByte(out, Tag(*this, static_cast<int>(index))); }

bool ElOpFn1::Save(std::ostream& out) const {
  if (!PutByte(out, Tag(*this, TypeCode()))) return false;
  return child->Save(out);
}

bool ElOpFn2::Save(std::ostream& out) const {
  if (!PutByte(out, Tag(*this, TypeCode()))) return false;
  // The && skips the right subtree once a write of the left one has failed.
  return left->Save(out) && right->Save(out);
}

// ---------------------------------------------------------------- Load

namespace {

// Reads one pre-order encoded subtree; depth is this node's level, with the root at 1, and bounds
// the recursion.
std::unique_ptr<Element> LoadNode(std::istream& in, const VariableTable* variables, int depth) {
  if (depth > kMaxTreeDepth) {
    LogError(Format(Tr("Formula nested deeper than %d levels").c_str(), kMaxTreeDepth));
    return nullptr;
  }
  const int byte = in.get();
  // End of input gives null without a log message, as a short read of a constant's bytes does.
  if (byte == std::char_traits<char>::eof()) return nullptr;
  // get() returns 0 to 255 when it is not at the end, so nodeClass is 0 to 3.
  const int nodeClass = byte / 64;
  const unsigned code = static_cast<unsigned>(byte % 64);
  if (nodeClass == 0) {
    unsigned char bytes[8];
    if (!in.read(reinterpret_cast<char*>(bytes), 8)) return nullptr;
    std::uint64_t bits = 0;
    // Starts from the last byte so that byte 0 ends in the lowest bits, matching ElConst::Save.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return std::make_unique<ElConst>(value);
  }
  if (nodeClass == 1) {
    // The index must fit the table that this load binds to; with no table, every variable fails.
    if (variables == nullptr || code >= variables->size()) {
      LogError(Tr("Wrong variable id"));
      return nullptr;
    }
    return std::make_unique<ElVar>(variables, code);
  }
  // Classes 2 and 3 read alike: the class bits are not checked against the code.
  if (code >= static_cast<unsigned>(kNodeOperationCount)) {
    LogError(Tr("Wrong operation or function id"));
    return nullptr;
  }
  std::unique_ptr<Element> node = OperationTable[code].create();
  if (OperationTable[code].arity == 1) {
    auto& op = static_cast<ElOpFn1&>(*node);
    op.child = LoadNode(in, variables, depth + 1);
    // A failed child drops this node and everything already read under it, since the unique_ptrs
    // release them.
    if (!op.child) return nullptr;
  } else {
    auto& op = static_cast<ElOpFn2&>(*node);
    op.left = LoadNode(in, variables, depth + 1);
    if (!op.left) return nullptr;
    op.right = LoadNode(in, variables, depth + 1);
    if (!op.right) return nullptr;
  }
  return node;
}

}  // namespace

// Starts at depth 1, so a tree as deep as BuildTree allows, kMaxTreeDepth levels, loads, and a
// deeper one fails.
std::unique_ptr<Element> LoadElement(std::istream& in, const VariableTable* variables) {
  return LoadNode(in, variables, 1);
}
