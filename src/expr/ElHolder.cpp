/*
 * Implements the holder that owns the root of an expression tree together with the settings used
 * with it. The copy constructor clones the tree, while copy assignment hands the work to
 * AssignTree, which reuses nodes of the old tree where kinds match and reports the node count kept
 * in copiedSize_. Saving, text and markup forward to the root; Load rebuilds the root from the
 * encoding read by LoadElement, and RebindVariables points existing variable nodes at the holder's
 * current table.
 */
#include "expr/ElHolder.h"

#include <cmath>
#include <ostream>
#include <vector>

#include "common/Log.h"

// The root's variable nodes are not rebound here; they keep whatever table they were built with.
ElHolder::ElHolder(std::unique_ptr<Element> root, const VariableTable* table)
    : ElOpFn1(kOpHolder), variables(table) {
  child = std::move(root);
}

// The ThRTable base is default-constructed, not copied, and copiedSize_ stays 0.
ElHolder::ElHolder(const ElHolder& other) : ElOpFn1(kOpHolder), ThRTable() {
  if (other.child) child = other.child->Clone();
  CopyFields(other);
}

ElHolder& ElHolder::operator=(const ElHolder& other) {
  if (this != &other) {
    if (other.child) {
      copiedSize_ = AssignTree(child, *other.child);  // reuses this tree's nodes where it can
    } else {
      child.reset();
      copiedSize_ = 0;
    }
    CopyFields(other);
  }
  return *this;
}

void ElHolder::CopyFields(const ElHolder& other) {
  constRange = other.constRange;
  variables = other.variables;
  places = other.places;
  randWord = other.randWord;
  randUniform = other.randUniform;
}

std::unique_ptr<Element> ElHolder::Clone() const {
  // Copies the holder part only, also when called on a derived class.
  return std::make_unique<ElHolder>(static_cast<const ElHolder&>(*this));
}

bool ElHolder::Save(std::ostream& out) const {
  if (!child) {
    LogError(Tr("Empty element holders can't be saved"));
    return false;
  }
  return child->Save(out);
}

void ElHolder::AppendText(std::string& out) const {
  if (child) child->AppendText(out);
}

void ElHolder::AppendMarkup(std::string& out) const {
  // The tags are written even when the holder is empty.
  out += "<math>";
  if (child) child->AppendMarkup(out);
  out += "</math>";
}

bool ElHolder::Load(std::istream& in, int /*fileVersion*/) {
  child.reset();
  // The current table is used for the new variable nodes; on failure child stays null, so Empty()
  // turns true.
  child = LoadElement(in, variables);
  return static_cast<bool>(child);
}

void ElHolder::RebindVariables() {
  if (!child) return;
  // An explicit stack: the walk needs no recursion.
  std::vector<Element*> pending{child.get()};
  while (!pending.empty()) {
    Element* node = pending.back();
    pending.pop_back();
    // Leaves have arity 0, and only class 1 leaves are variable nodes, so constants are skipped.
    switch (node->Arity()) {
      case 0:
        if (node->NodeClass() == 1) static_cast<ElVar*>(node)->variables = variables;
        break;
      case 1:
        pending.push_back(static_cast<ElOpFn1*>(node)->child.get());
        break;
      default: {
        auto* op = static_cast<ElOpFn2*>(node);
        // The right child is pushed first so that the left subtree is visited first.
        pending.push_back(op->right.get());
        pending.push_back(op->left.get());
      }
    }
  }
}

// ValueRange forwards to the root, so the holder must not be empty.
bool ElHolder::RangeCheck() const {
  double lower, upper;
  ValueRange(lower, upper);
  return std::isfinite(lower) && std::isfinite(upper);
}
