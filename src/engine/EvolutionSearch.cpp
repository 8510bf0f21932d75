#include "engine/EvolutionSearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Log.h"
#include "engine/BestExchange.h"
#include "synthesis/PendingList.h"
#include "synthesis/SynthesisParams.h"

namespace {

// Offspring are formed by crossover with this probability, and mutated
// besides with the second; the others are mutated copies.
constexpr double kCrossover = 0.7;
constexpr double kMutateAfterCrossover = 0.3;
constexpr int kFitIterations = 10;
// Offspring per individual without a better best before the population is
// sown anew around its best.
constexpr std::uint64_t kStallPerIndividual = 60;
constexpr int kMaxInitialDepth = 4;
// Intervals between goal points at which a formula's own curve is looked at
// (evenly chosen when there are more), and the samples between the two points
// of each: one in each of kCalmSamples equal parts, at a place of its own.
constexpr std::size_t kCalmIntervals = 100;
constexpr std::size_t kCalmSamples = 8;
constexpr std::size_t kCalmPerInterval = kCalmSamples + 2;

// Relative weights of the operations in new trees: the arithmetic and the
// common functions first, the rarely useful ones seldom.
struct Weighted {
  int op;
  double weight;
};
constexpr Weighted kOperations[] = {
    {kOpPlus, 4},  {kOpMinus, 3},  {kOpMult, 4},   {kOpDiv, 2},    {kOpPow, 1.5},  {kOpSin, 1.5},
    {kOpCos, 1.5}, {kOpExp, 1},    {kOpLn, 1},     {kOpSqrt, 1},   {kOpNeg, 0.5},  {kOpTan, 0.3},
    {kOpATan, 0.3}, {kOpLog, 0.3}, {kOpASin, 0.2}, {kOpACos, 0.2},
};

// The mutations and their weights, out of 100: one draw picks one.
enum class Mutation { kClassic, kSubtree, kPoint, kHoist, kInsert, kConstant, kScale };
struct WeightedMutation {
  Mutation mutation;
  std::uint32_t weight;
};
constexpr WeightedMutation kMutations[] = {
    {Mutation::kClassic, 25},  // the classic method's own
    {Mutation::kSubtree, 20},  // a new subtree in place of one
    {Mutation::kPoint, 15},    // one node changed, its operands kept
    {Mutation::kHoist, 10},    // a subtree in place of the whole
    {Mutation::kInsert, 15},   // an operation above a subtree
    {Mutation::kConstant, 8},  // a new value for a constant
    {Mutation::kScale, 7},     // a*f+b around the whole
};
constexpr std::uint32_t MutationWeights() {
  std::uint32_t total = 0;
  for (const WeightedMutation& m : kMutations) total += m.weight;
  return total;
}
static_assert(MutationWeights() == 100, "the weights are parts of 100");

void Dirty(Variant& v) {
  v.mainDirty = v.allDirty = true;
  v.rangeKnown = false;
}

bool HasConstant(const Element& e) {
  switch (e.KindArity()) {
    case 0: return e.kind == Element::kKindConst;
    case 1: return HasConstant(*static_cast<const ElOpFn1&>(e).child);
    default: {
      const auto& two = static_cast<const ElOpFn2&>(e);
      return HasConstant(*two.left) || HasConstant(*two.right);
    }
  }
}

// Mixes v into the hash h (the order matters).
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h ^ (h >> 29);
}

bool IsConst(const Element& e, double value) {
  return e.kind == Element::kKindConst && static_cast<const ElConst&>(e).value == value;
}

using Link = std::unique_ptr<Element>;

// Removes what changes no value: x+0, 0+x, x-0, x*1, 1*x, x/1, x^1 (a fitted
// or rounded constant often lands on 0 or 1). The formula gets shorter, so
// its fitness can only rise.
void Simplify(std::unique_ptr<Element>& link) {
  for (;;) {
    Element& e = *link;
    if (e.KindArity() == 0) return;
    if (e.KindArity() == 1) {
      Simplify(static_cast<ElOpFn1&>(e).child);
      return;
    }
    auto& two = static_cast<ElOpFn2&>(e);
    Simplify(two.left);
    Simplify(two.right);
    std::unique_ptr<Element>* keep = nullptr;
    switch (e.kind) {
      case kOpPlus:
        if (IsConst(*two.right, 0)) keep = &two.left;
        else if (IsConst(*two.left, 0)) keep = &two.right;
        break;
      case kOpMinus:
        if (IsConst(*two.right, 0)) keep = &two.left;
        break;
      case kOpMult:
        if (IsConst(*two.right, 1)) keep = &two.left;
        else if (IsConst(*two.left, 1)) keep = &two.right;
        break;
      case kOpDiv:
      case kOpPow:
        if (IsConst(*two.right, 1)) keep = &two.left;
        break;
      default: break;
    }
    if (!keep) {
      // a+(-c) is a-c and a-(-c) is a+c, the same double: fitted constants
      // would otherwise read "x+-0.52" and "x--4.5".
      if ((e.kind == kOpPlus || e.kind == kOpMinus) && two.right->kind == Element::kKindConst) {
        auto& c = static_cast<ElConst&>(*two.right);
        if (c.value < 0) {
          Link flipped = OperationTable[e.kind == kOpPlus ? kOpMinus : kOpPlus].create();
          auto& other = static_cast<ElOpFn2&>(*flipped);
          c.value = -c.value;
          other.left = std::move(two.left);
          other.right = std::move(two.right);
          link = std::move(flipped);
        }
      }
      return;
    }
    std::unique_ptr<Element> kept = std::move(*keep);
    link = std::move(kept);
  }
}

}  // namespace

EvolutionSearch::EvolutionSearch(SearchFrame& frame)
    : f_(frame),
      word_(ThRTable::WordFunction(frame.threadIndex)),
      uniform_(ThRTable::UniformFunction(frame.threadIndex)) {
  // The constants are fitted to every point the fitness judges.
  fitter_.SetPoints(f_.goal);
  // The check between neighbouring points is for a curve over one x: rows of
  // a table have no neighbours in that sense, so it is off there.
  if (f_.goal.IsTable()) return;
  // A formula may not oscillate faster than the goal points can show: on a
  // dense grid between neighbouring points, its curve turns at most once in
  // each interval (a wave sampled at two points a period or more does), and
  // does not swing more than the goal's y range beyond its values at the two
  // points. Turns smaller than a hundredth of the y range are not counted.
  const std::vector<double>& gx = f_.goal.x;
  double yMin = HUGE_VAL, yMax = -HUGE_VAL;
  for (double v : f_.goal.y) {
    yMin = std::min(yMin, v);
    yMax = std::max(yMax, v);
  }
  calmRange_ = yMax > yMin ? yMax - yMin : std::max(std::fabs(yMax), 1.0);
  const std::size_t intervals = gx.size() > 1 ? gx.size() - 1 : 0;
  const std::size_t used = std::min(intervals, kCalmIntervals);
  for (std::size_t k = 0; k < used; ++k) {
    const std::size_t i = used > 1 ? k * (intervals - 1) / (used - 1) : 0;
    if (!(gx[i + 1] > gx[i])) continue;
    // Not an even grid: a wave whose period fits the grid's step would meet
    // its samples as it meets the goal points. Each part's place comes from
    // a golden-ratio sequence, different in every part and interval.
    calmX_.push_back(gx[i]);
    for (std::size_t j = 0; j < kCalmSamples; ++j) {
      const double place = std::fmod(0.618033988749895 * static_cast<double>(k * kCalmSamples + j + 1), 1.0);
      const double t = (static_cast<double>(j) + 0.1 + 0.8 * place) / kCalmSamples;
      calmX_.push_back(gx[i] + t * (gx[i + 1] - gx[i]));
    }
    calmX_.push_back(gx[i + 1]);
  }
  calmValues_.resize(calmX_.size());
}

bool EvolutionSearch::CalmBetweenPoints(const Element& root) {
  if (calmX_.empty()) return true;
  calmProgram_.CompileAndEvaluate(root, calmX_.data(), calmX_.size(), calmValues_.data(), true);
  if (!calmProgram_.AllFinite()) return false;
  const double tolerance = 0.01 * calmRange_;
  constexpr std::size_t kPerInterval = kCalmPerInterval;
  for (std::size_t at = 0; at + kPerInterval <= calmValues_.size(); at += kPerInterval) {
    const double* v = calmValues_.data() + at;
    const double low = std::min(v[0], v[kPerInterval - 1]) - calmRange_;
    const double high = std::max(v[0], v[kPerInterval - 1]) + calmRange_;
    // Turns, each counted when the curve has gone back by more than the
    // tolerance from its furthest value in the direction it was going.
    int direction = 0, turns = 0;
    double extreme = v[0];
    for (std::size_t j = 0; j < kPerInterval; ++j) {
      const double value = v[j];
      if (!(value >= low && value <= high)) return false;
      if (direction == 0) {
        if (value - extreme > tolerance) direction = 1, extreme = value;
        else if (extreme - value > tolerance) direction = -1, extreme = value;
      } else if ((value - extreme) * direction > 0) {
        extreme = value;
      } else if ((extreme - value) * direction > tolerance) {
        ++turns;
        direction = -direction;
        extreme = value;
      }
    }
    if (turns > 1) return false;
  }
  return true;
}

double EvolutionSearch::RandomConstant() {
  if (Chance(0.5)) return static_cast<double>(1 + Below(3)) * (Chance(0.2) ? -1 : 1);
  const double range = std::min(std::max(f_.goal.constRange, 1.0), 10.0);
  return f_.Current().RoundConstant(Uniform(-range, range));
}

std::unique_ptr<Element> EvolutionSearch::RandomLeaf() {
  if (Chance(0.6)) return std::make_unique<ElVar>(&f_.variables, Below(static_cast<std::uint32_t>(f_.variables.size())));
  return std::make_unique<ElConst>(RandomConstant());
}

int EvolutionSearch::RandomOperation(int arity) {
  double total = 0;
  for (const Weighted& w : kOperations)
    if (arity < 0 || OperationTable[w.op].arity == arity) total += w.weight;
  double r = Uniform(0, total);
  for (const Weighted& w : kOperations) {
    if (arity >= 0 && OperationTable[w.op].arity != arity) continue;
    if ((r -= w.weight) <= 0) return w.op;
  }
  return arity == 1 ? kOpSin : kOpPlus;
}

void EvolutionSearch::Grow(Link& link, int depth, bool full) {
  if (depth <= 0 || (!full && Chance(0.3))) {
    link = RandomLeaf();
    return;
  }
  const int op = RandomOperation(-1);
  link = OperationTable[op].create();
  if (link->KindArity() == 1) {
    Grow(static_cast<ElOpFn1&>(*link).child, depth - 1, full);
    return;
  }
  auto& two = static_cast<ElOpFn2&>(*link);
  Grow(two.left, depth - 1, full);
  // A power mostly gets a small whole exponent: a negative base needs one.
  if (op == kOpPow && Chance(0.8))
    two.right = std::make_unique<ElConst>(2 + Below(3));
  else
    Grow(two.right, depth - 1, full);
}

void EvolutionSearch::Links(Link& root, std::vector<Link*>& out) {
  out.push_back(&root);
  switch (root->KindArity()) {
    case 0: return;
    case 1: Links(static_cast<ElOpFn1&>(*root).child, out); return;
    default:
      Links(static_cast<ElOpFn2&>(*root).left, out);
      Links(static_cast<ElOpFn2&>(*root).right, out);
  }
}

EvolutionSearch::Link* EvolutionSearch::PickLink(Link& root) {
  links_.clear();
  Links(root, links_);
  // Nine times in ten an operation, when the tree has one.
  if (links_.size() > 1 && Chance(0.9)) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      Link* l = links_[Below(static_cast<std::uint32_t>(links_.size()))];
      if ((*l)->KindArity() > 0) return l;
    }
  }
  return links_[Below(static_cast<std::uint32_t>(links_.size()))];
}

bool EvolutionSearch::Outranks(const Individual& a, const Individual& b) {
  return a.fitness > b.fitness || (a.fitness == b.fitness && a.size < b.size);
}

std::size_t EvolutionSearch::Tournament(bool best) {
  return Tournament(population_, best, [this](std::uint32_t n) { return Below(n); });
}

void EvolutionSearch::Mutate(Variant& child) {
  Link& root = child.child;
  std::uint32_t r = Below(MutationWeights());
  Mutation mutation = kMutations[0].mutation;
  for (const WeightedMutation& m : kMutations) {
    if (r < m.weight) {
      mutation = m.mutation;
      break;
    }
    r -= m.weight;
  }
  switch (mutation) {
    case Mutation::kClassic:
      child.Mutate();
      break;
    case Mutation::kSubtree:
      Grow(*PickLink(root), 1 + static_cast<int>(Below(3)), false);
      break;
    case Mutation::kPoint: {
      Link& l = *PickLink(root);
      const int arity = l->KindArity();
      if (arity == 0) {
        l = RandomLeaf();
      } else if (arity == 1) {
        Link replacement = OperationTable[RandomOperation(1)].create();
        static_cast<ElOpFn1&>(*replacement).child = std::move(static_cast<ElOpFn1&>(*l).child);
        l = std::move(replacement);
      } else {
        Link replacement = OperationTable[RandomOperation(2)].create();
        static_cast<ElOpFn2&>(*replacement).left = std::move(static_cast<ElOpFn2&>(*l).left);
        static_cast<ElOpFn2&>(*replacement).right = std::move(static_cast<ElOpFn2&>(*l).right);
        l = std::move(replacement);
      }
      break;
    }
    case Mutation::kHoist: {
      // Shorter formulas.
      Link* l = PickLink(root);
      if (l != &root) {
        Link keep = std::move(*l);
        root = std::move(keep);
      }
      break;
    }
    case Mutation::kInsert: {
      Link& l = *PickLink(root);
      const int op = RandomOperation(-1);
      Link above = OperationTable[op].create();
      if (above->KindArity() == 1) {
        static_cast<ElOpFn1&>(*above).child = std::move(l);
      } else {
        auto& two = static_cast<ElOpFn2&>(*above);
        const bool left = op == kOpPow || Chance(0.5);
        (left ? two.left : two.right) = std::move(l);
        if (op == kOpPow)
          two.right = std::make_unique<ElConst>(2 + Below(3));
        else
          (left ? two.right : two.left) = RandomLeaf();
      }
      l = std::move(above);
      break;
    }
    case Mutation::kConstant: {
      // An exponent among them: the fitting keeps those.
      links_.clear();
      Links(root, links_);
      std::vector<Link*> constants;
      for (Link* l : links_)
        if ((*l)->kind == Element::kKindConst) constants.push_back(l);
      if (constants.empty()) {
        Grow(*PickLink(root), 1, false);
      } else {
        auto& c = static_cast<ElConst&>(**constants[Below(static_cast<std::uint32_t>(constants.size()))]);
        c.value = Chance(0.5) ? RandomConstant() : std::round(c.value) + (Chance(0.5) ? 1 : -1);
      }
      break;
    }
    case Mutation::kScale: {
      // The fitting finds a and b.
      Link times = OperationTable[kOpMult].create();
      static_cast<ElOpFn2&>(*times).left = std::make_unique<ElConst>(1.0);
      static_cast<ElOpFn2&>(*times).right = std::move(root);
      Link plus = OperationTable[kOpPlus].create();
      static_cast<ElOpFn2&>(*plus).left = std::move(times);
      static_cast<ElOpFn2&>(*plus).right = std::make_unique<ElConst>(0.0);
      root = std::move(plus);
      break;
    }
  }
  Dirty(child);
}

std::unique_ptr<Variant> EvolutionSearch::Breed() {
  const Individual& first = population_[Tournament(true)];
  auto child = std::make_unique<Variant>(*first.v);
  if (Chance(kCrossover)) {
    const Individual& second = population_[Tournament(true)];
    Link donor = PickLink(second.v->child)->get()->Clone();
    *PickLink(child->child) = std::move(donor);
    Dirty(*child);
    if (Chance(kMutateAfterCrossover)) Mutate(*child);
  } else {
    Mutate(*child);
  }
  return child;
}

bool EvolutionSearch::Finish(Variant& child, SearchFrame::RoundCounters& c) {
  const bool rangeCheck = f_.params.rangeCheck != 0;
  const bool cancel = f_.params.cancelConstants != 0;
  // Folding first; the identities it leaves (x*1, x+0) go only after the
  // fit: the scaling mutation's 1*f+0 is what lets the fitter find a*f+b,
  // and a fitted constant may move away from 0 or 1 again.
  if (cancel) child.CancelConstants();
  const bool fit = f_.params.fitConstants != 0 && HasConstant(*child.child);
  Variant fitted;
  if (fit) fitted = child;
  if (cancel) Simplify(child.child);
  Dirty(child);
  if (child.child->ElementCount() > f_.params.maxElements) return false;
  if (rangeCheck && !child.CheckRange(false)) {
    ++c.rangecheckErrors;
    return false;
  }
  const double unfitted = child.GetFitness();
  if (JudgementInterrupt::Interrupted()) return false;
  if (fit && fitter_.Fit(*fitted.child, kFitIterations)) {
    if (fitted.places >= 0) fitted.RoundConstants(*fitted.child);
    if (cancel) Simplify(fitted.child);
    Dirty(fitted);
    // Fitted constants stay only where the fitness rises.
    if (fitted.child->ElementCount() <= f_.params.maxElements && (!rangeCheck || fitted.CheckRange(false)) &&
        fitted.GetFitness() > unfitted)
      child = std::move(fitted);
    if (JudgementInterrupt::Interrupted()) return false;
  }
  if (child.rangeKnown && !child.rangeOk) ++c.rangecheckErrors;
  return child.fitness > 0;
}

bool EvolutionSearch::WithinLimits(const Element& root, int maxSize, int maxDepth,
                                   std::vector<std::pair<const Element*, int>>& pending) {
  pending.assign(1, {&root, 1});
  int size = 0;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (++size > maxSize || depth > maxDepth) return false;
    switch (node->KindArity()) {
      case 0: break;
      case 1: pending.emplace_back(static_cast<const ElOpFn1*>(node)->child.get(), depth + 1); break;
      default:
        pending.emplace_back(static_cast<const ElOpFn2*>(node)->right.get(), depth + 1);
        pending.emplace_back(static_cast<const ElOpFn2*>(node)->left.get(), depth + 1);
    }
  }
  return true;
}

std::uint64_t EvolutionSearch::TreeKey(const Element& e) {
  std::uint64_t h = Mix(0x243f6a8885a308d3ULL, static_cast<std::uint64_t>(e.kind));
  switch (e.KindArity()) {
    case 0:
      if (e.kind == Element::kKindConst) {
        std::uint64_t bits;
        const double value = static_cast<const ElConst&>(e).value;
        std::memcpy(&bits, &value, sizeof bits);
        return Mix(h, bits);
      }
      return Mix(h, static_cast<std::uint64_t>(e.TypeCode()));
    case 1: return Mix(h, TreeKey(*static_cast<const ElOpFn1&>(e).child));
    default: {
      const auto& two = static_cast<const ElOpFn2&>(e);
      return Mix(Mix(h, TreeKey(*two.left)), TreeKey(*two.right));
    }
  }
}

bool EvolutionSearch::FinishOnce(std::unique_ptr<Variant>& child, SearchFrame::RoundCounters& c) {
  const std::uint64_t key = TreeKey(*child->child);
  const auto known = finished_.find(key);
  if (known != finished_.end()) {
    // Counted as the first time was.
    c.rangecheckErrors += known->second.rangecheckErrors;
    if (!known->second.formula) return false;
    *child = *known->second.formula;
    return true;
  }
  const std::uint32_t errors = c.rangecheckErrors;
  const bool ok = Finish(*child, c);
  // A judgement a stop cut short says nothing about the formula.
  if (JudgementInterrupt::Interrupted()) return false;
  // Bounded memory: a long round forgets what it bred long ago.
  if (finished_.size() >= kFinishedMemory) finished_.clear();
  Finished& f = finished_[key];
  f.formula = ok ? std::make_unique<Variant>(*child) : nullptr;
  f.rangecheckErrors = c.rangecheckErrors - errors;
  return ok;
}

std::unique_ptr<Variant> EvolutionSearch::Fresh(SearchFrame::RoundCounters& c) {
  auto v = std::make_unique<Variant>();
  f_.Bind(*v);
  Grow(v->child, 1 + static_cast<int>(Below(kMaxInitialDepth)), Chance(0.5));
  Dirty(*v);
  if (!Finish(*v, c)) return nullptr;
  if (!CalmBetweenPoints(*v->child)) {
    ++c.calmRejections;
    return nullptr;
  }
  return v;
}

void EvolutionSearch::Judge(Individual& in) {
  in.fitness = in.v->GetFitness();
  in.size = in.v->child->ElementCount();
}

void EvolutionSearch::TakePendings(SearchFrame::RoundCounters& c) {
  // The time and trials each taken variant had spent.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> spent;
  while (population_.size() < static_cast<std::size_t>(kKeptBest)) {
    std::unique_ptr<PendingVariant> pending = f_.TakePending(c);
    if (!pending) break;
    if (!(pending->fitness > 0)) continue;  // not a number: no place in a ranking
    Individual in;
    spent.emplace_back(pending->elapsedMs, pending->mutations);
    in.v = std::make_unique<Variant>(*pending);
    f_.Bind(*in.v);
    Judge(in);
    population_.push_back(std::move(in));
  }
  if (population_.empty()) return;
  // The best is shown and keeps its time and trials, so that its restart
  // limit goes on; the others are kept by a stop while the population grows.
  const std::size_t best = BestOfPopulation();
  std::vector<Variant> also;
  for (std::size_t i = 0; i < population_.size(); ++i)
    if (i != best) also.push_back(*population_[i].v);
  f_.Adopt(*population_[best].v, spent[best].first, spent[best].second, std::move(also));
}

SearchFrame::SliceEnd EvolutionSearch::Fill(SearchFrame::RoundCounters& c) {
  const std::size_t size = static_cast<std::size_t>(
      std::clamp(f_.params.populationSize, SynthesisParams::kMinPopulation, SynthesisParams::kMaxPopulation));
  // A run that ends before the first population is full keeps the best
  // formulas judged so far: a short search over many points may end there.
  auto leave = [&] {
    if (!f_.Working() && !population_.empty()) {
      const std::size_t best = BestOfPopulation();
      f_.Adopt(*population_[best].v, 0, 0, KeptBeside(population_[best].fitness));
    }
    return SearchFrame::SliceEnd::kLeave;
  };
  while (population_.size() < size) {
    if (f_.TrialLimitReached()) {
      f_.Leave(c);
      return leave();
    }
    f_.Process(c);
    if (auto v = Fresh(c)) {
      Individual in;
      in.v = std::move(v);
      Judge(in);
      population_.push_back(std::move(in));
    }
    // A stop that cut a judgement short ends the slice at once. While a
    // variant is shown, the filling is its time without progress.
    const bool cut = JudgementInterrupt::Interrupted();
    if (f_.Working()) {
      const SearchFrame::SliceEnd end = f_.ImprovingTrial(c, cut);
      if (end != SearchFrame::SliceEnd::kGoOn) return end;
    } else if (f_.FreshTrialEndsRun(c, cut)) {
      return leave();
    }
  }
  return SearchFrame::SliceEnd::kGoOn;
}

void EvolutionSearch::TakeMigrant() {
  if (!f_.exchange) return;
  std::unique_ptr<Variant> migrant = f_.exchange->BestOfOthers(f_.threadIndex);
  if (!migrant) return;
  Individual in;
  in.v = std::move(migrant);
  f_.Bind(*in.v);
  Judge(in);
  if (in.fitness > 0) population_.push_back(std::move(in));
}

std::size_t EvolutionSearch::BestOfPopulation() const {
  std::size_t best = 0;
  for (std::size_t i = 1; i < population_.size(); ++i)
    if (population_[i].fitness > population_[best].fitness) best = i;
  return best;
}

std::vector<std::size_t> EvolutionSearch::BestFew(const std::vector<Individual>& population, double below,
                                                  std::size_t count) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < population.size(); ++i)
    if (population[i].fitness > 0 && population[i].fitness < below) order.push_back(i);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return population[a].fitness > population[b].fitness; });
  std::vector<std::size_t> few;
  double last = below;
  for (std::size_t i : order) {
    if (few.size() >= count) break;
    if (population[i].fitness == last) continue;
    last = population[i].fitness;
    few.push_back(i);
  }
  return few;
}

std::vector<Variant> EvolutionSearch::KeptBeside(double shownFitness) const {
  std::vector<Variant> kept;
  for (std::size_t i : BestFew(population_, shownFitness, static_cast<std::size_t>(kKeptBest) - 1))
    kept.push_back(*population_[i].v);
  return kept;
}

void EvolutionSearch::Run() {
  const std::uint64_t stallLimit =
      kStallPerIndividual * static_cast<std::uint64_t>(std::max(f_.params.populationSize, SynthesisParams::kMinPopulation));
  // At a time slice's end a stop is to keep the best few besides the shown
  // one, and the other workers may take a shown variant better than any
  // this worker posted before.
  double posted = 0;
  const std::function<void()> atSliceEnd = [this, &posted] {
    f_.Keep(KeptBeside(f_.Current().fitness));
    if (f_.exchange && f_.Current().fitness > posted) {
      f_.exchange->Post(f_.threadIndex, f_.Current());
      posted = f_.Current().fitness;
    }
  };
  for (;;) {
    // A new round: a new population.
    SearchFrame::RoundCounters c;
    f_.StartRound();
    population_.clear();
    finished_.clear();
    // Pending variants sow the populations round after round while any are
    // left: more may wait than workers were started.
    TakePendings(c);
    SearchFrame::SliceEnd end = Fill(c);
    ++sowings_;
    if (end == SearchFrame::SliceEnd::kLeave) return;
    if (end == SearchFrame::SliceEnd::kGoOn) {
      bestIndex_ = BestOfPopulation();
      const Variant& top = *population_[bestIndex_].v;
      // The new population's best is an improvement only where it rises
      // above the variant shown so far (the first round's nothing, or the
      // pending variants taken); then its clock starts from zero, otherwise
      // the pending variant shown goes on with its own.
      const bool rises = population_[bestIndex_].fitness > f_.Current().fitness;
      if (rises) {
        if (f_.onImprovement) f_.onImprovement(f_.Current(), top);
        ++c.improvements;
      }
      const bool goesOn = f_.Working() && !rises;
      f_.Adopt(top, goesOn ? f_.ElapsedMs() : 0, goesOn ? f_.Mutations() : 0,
               KeptBeside(population_[bestIndex_].fitness));
      f_.StartProgress();
      sinceBest_ = 0;
    }
    while (end == SearchFrame::SliceEnd::kGoOn) {
      std::unique_ptr<Variant> child = Breed();
      f_.Process(c);
      f_.CountMutation();
      ++sinceBest_;
      // Too large or too deep is refused before any recursive pass.
      if (WithinLimits(*child->child, f_.params.maxElements, kMaxTreeDepth, walk_) && FinishOnce(child, c)) {
        Individual in;
        in.v = std::move(child);
        Judge(in);
        const std::size_t loser = Tournament(false);
        // A child that only ties the population's best is most often a copy
        // of it: the population would fill with copies and stop exploring.
        const bool copyOfBest = in.fitness == population_[bestIndex_].fitness;
        // Only a child that would enter the population is looked at between
        // the points: most do not, and the look costs more than the judgement.
        if (loser != bestIndex_ && Outranks(in, population_[loser]) && !copyOfBest) {
          if (!CalmBetweenPoints(*in.v->child)) {
            ++c.calmRejections;
          } else {
            if (in.fitness > population_[bestIndex_].fitness) bestIndex_ = loser;
            population_[loser] = std::move(in);
            if (population_[loser].fitness > f_.Current().fitness) {
              sinceBest_ = 0;
              f_.Improve(*population_[loser].v, c);
            }
          }
        }
      }
      // A stop that cut the child's judgement short (it was neither kept nor
      // counted as failed) ends the slice at once.
      end = f_.ImprovingTrial(c, JudgementInterrupt::Interrupted(), atSliceEnd);
      if (end == SearchFrame::SliceEnd::kLeave) return;
      if (end == SearchFrame::SliceEnd::kRestart) break;
      if (f_.TrialLimitReached()) {
        atSliceEnd();
        f_.Leave(c);
        return;
      }
      if (sinceBest_ >= stallLimit) {
        // The population has stalled: sown anew, with the best another
        // worker has found among the fresh formulas. The round's best stays
        // the shown variant until a new population beats it.
        population_.clear();
        TakeMigrant();
        sinceBest_ = 0;
        end = Fill(c);
        ++sowings_;
        if (end == SearchFrame::SliceEnd::kLeave) return;
        if (end == SearchFrame::SliceEnd::kGoOn) {
          bestIndex_ = BestOfPopulation();
          if (population_[bestIndex_].fitness > f_.Current().fitness) f_.Improve(*population_[bestIndex_].v, c);
        }
      }
    }
    f_.StoreResult();
    if (f_.StopRequested()) return;
  }
}
