#pragma once
// The evolutionary search: a population per worker, bred by tournament
// selection, subtree crossover and mutation (the classic mutation among
// others), with the constants of every new formula fitted to the goal points
// by ConstantFitter and kept only where the fitness rises. The fitness is the
// one the classic method climbs, size term included; formulas larger than
// `maxElements` are not bred. A population that stalls is sown anew (with
// the best formula another worker of the run has found), the round's best
// staying the shown variant; when the round's best has not
// improved for the restart limit, it is stored as a result and a new round
// starts.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ConstantFitter.h"
#include "engine/SearchFrame.h"
#include "expr/FlatProgram.h"

class EvolutionSearch : public SearchMethod {
 public:
  explicit EvolutionSearch(SearchFrame& frame);
  void Run() override;

  /// Pending variants a worker takes to sow its first population, and the
  /// population's best a stop keeps as pending variants.
  static constexpr int kKeptBest = 4;

  /// Folds, fits and judges a bred formula `child` (bound to the worker):
  /// constant sub-expressions folded, the constants fitted to the goal, the
  /// identities left (x*1, x+0) removed after the fit, fitted constants kept
  /// only where the fitness rises. False when it is too large, fails the
  /// rangecheck or scores 0.
  bool Finish(Variant& child, SearchFrame::RoundCounters& c);

  /// Whether the formula oscillates no faster than the goal points can show:
  /// on a dense grid between neighbouring goal points its curve turns at most
  /// once in each interval and stays within the goal's y range of its values
  /// at the two points, and is finite. A wave that only meets the points (an
  /// alias of the sampling) fails; a true curve sampled at two points a
  /// period or more passes. Always true for a table goal (its rows have no
  /// neighbours).
  bool CalmBetweenPoints(const Element& root);

  /// Whether the tree under `root` has at most `maxSize` nodes and
  /// `maxDepth` levels. Walks without recursion and stops at the first node
  /// beyond either limit: a bred tree may be deeper than any recursion should
  /// go. `scratch` is the walk's stack, kept by the caller between calls.
  static bool WithinLimits(const Element& root, int maxSize, int maxDepth,
                           std::vector<std::pair<const Element*, int>>& scratch);

  /// A formula of the population with its fitness and size.
  struct Individual {
    std::unique_ptr<Variant> v;
    double fitness = 0;
    int size = 0;
  };
  /// Whether `a` ranks above `b`: a higher fitness, or an equal one and a
  /// smaller formula (the simpler of two equals is the better formula).
  static bool Outranks(const Individual& a, const Individual& b);
  /// Tournament selection: the best (or, with `best` false, the worst) by
  /// Outranks of kTournament individuals drawn from `population` with
  /// `below(n)`, a uniform draw from [0, n). Parents are winners, the
  /// individual a child replaces is a loser.
  template <class Below>
  static std::size_t Tournament(const std::vector<Individual>& population, bool best, Below&& below) {
    const auto n = static_cast<std::uint32_t>(population.size());
    std::size_t chosen = below(n);
    for (int i = 1; i < kTournament; ++i) {
      const std::size_t other = below(n);
      const bool wins = best ? Outranks(population[other], population[chosen])
                             : Outranks(population[chosen], population[other]);
      if (wins) chosen = other;
    }
    return chosen;
  }
  static constexpr int kTournament = 4;
  /// The indices of at most `count` individuals of `population` that a stop
  /// keeps beside a shown variant of fitness `below`: the best below it, by
  /// fitness, one of each fitness (a population holds many copies of its
  /// best formulas, and a kept copy would resume nothing new).
  static std::vector<std::size_t> BestFew(const std::vector<Individual>& population, double below, std::size_t count);
  /// A 64-bit key of a tree's shape, operations, variables and constants
  /// (bit for bit), operand order included: equal trees have equal keys, and
  /// different ones collide about once in 2^64 pairs.
  static std::uint64_t TreeKey(const Element& root);
  /// Populations sown so far in this search (one a round, one more for
  /// every stall): a population that keeps improving is not sown anew.
  std::uint64_t Sowings() const { return sowings_; }

 private:
  using Link = std::unique_ptr<Element>;

  // Random draws from the worker's stream.
  std::uint32_t Word() { return word_(); }
  double Uniform(double a, double b) { return uniform_(a, b); }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Word()) * n) >> 32); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  /// A random tree no deeper than `depth`; `full` grows every branch to it.
  void Grow(Link& link, int depth, bool full);
  Link RandomLeaf();
  double RandomConstant();
  int RandomOperation(int arity);  // -1: any
  /// Every link of the tree under `root` (the root's own link first), pre-order.
  void Links(Link& root, std::vector<Link*>& out);
  /// A link of the tree, internal nodes preferred.
  Link* PickLink(Link& root);

  /// A new individual from the population; null when it is not worth judging.
  std::unique_ptr<Variant> Breed();
  void Mutate(Variant& child);
  /// A fresh random individual, judged; null when it does not score.
  std::unique_ptr<Variant> Fresh(SearchFrame::RoundCounters& c);
  /// Index of the tournament's winner (or loser).
  std::size_t Tournament(bool best);
  /// Fills the population up to its size with fresh individuals. kLeave on a
  /// stop or the trial limit; kRestart when the shown variant reached its
  /// restart limit meanwhile.
  SearchFrame::SliceEnd Fill(SearchFrame::RoundCounters& c);
  /// Takes up to kKeptBest pending variants into the population.
  void TakePendings(SearchFrame::RoundCounters& c);
  std::size_t BestOfPopulation() const;
  /// Adds the best formula another worker of the run has posted to the
  /// population, bound to this worker.
  void TakeMigrant();
  /// Finish, done once for each tree bred in a round: a child bred again
  /// (a third to a half are, most of them copies of individuals) becomes the
  /// formula its tree gave the first time, without folding, fitting and
  /// judging it again; the same formula, as those are deterministic.
  bool FinishOnce(std::unique_ptr<Variant>& child, SearchFrame::RoundCounters& c);
  /// Trees whose finished formulas a round remembers at most (some kilobytes each).
  static constexpr std::size_t kFinishedMemory = 4096;
  /// Copies of the best few a stop keeps beside a shown variant of `shownFitness`.
  std::vector<Variant> KeptBeside(double shownFitness) const;
  void Judge(Individual& in);

  SearchFrame& f_;
  ThRTable::WordFn word_;
  ThRTable::UniformFn uniform_;
  ConstantFitter fitter_;
  FlatProgram calmProgram_;  ///< the formulas' values between the goal points
  std::vector<double> calmX_;  ///< the two goal points and the samples between them, interval by interval
  std::vector<double> calmValues_;
  double calmRange_ = 0;
  std::vector<Individual> population_;
  std::size_t bestIndex_ = 0;    ///< the population's best
  std::uint64_t sinceBest_ = 0;  ///< offspring since the round's best improved or the population was sown
  std::uint64_t sowings_ = 0;
  struct Finished {
    std::unique_ptr<Variant> formula;  ///< null: refused
    std::uint32_t rangecheckErrors = 0;
  };
  /// What Finish made of each tree bred in this round, by the tree's key.
  std::unordered_map<std::uint64_t, Finished> finished_;
  std::vector<Link*> links_;
  std::vector<std::pair<const Element*, int>> walk_;  ///< WithinLimits' stack
};
