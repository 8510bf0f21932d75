#pragma once
// formulon.Project: one project of Formulon Zizi in Python. A document (goal,
// parameters, results, pending variants, statistics), made from NumPy arrays
// or read from a .flx file, searched for a time or a number of trials, asked
// for its formulas as dictionaries (the records `formulon-cli search --json`
// writes), evaluated on new rows, exported as code and saved. The estimator
// FormulonRegressor (python/formulon) is written on top of it.
//
// Every method takes the project's lock (with the GIL released while it
// waits), so that a project used from several Python threads is used by one
// at a time. A search releases the GIL while the core's workers run, checks
// Python's signal handlers every 100 ms (SignalCheck), and holds a lock of
// the process while it runs: the core's random table and evaluation counters
// are the process's, so a second search waits for the first.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

class PythonProject {
 public:
  /// Arrays of doubles, converted from whatever NumPy can convert.
  using Array = pybind11::array_t<double, pybind11::array::forcecast>;

  PythonProject();

  /// Makes the goal y = f(columns of `x`) (SetColumnsGoal) and returns the
  /// number of rows dropped for repeating an x (one column only). Without
  /// `keepFormulas` the formulas and statistics of an earlier goal go; with
  /// it they stay and are judged anew against the new goal (resuming: the
  /// next search takes up the pending variants first), which needs as many
  /// columns as the formulas have variables. ValueError when the columns
  /// make no goal.
  std::size_t SetGoal(const Array& x, const Array& y, const std::vector<std::string>& names,
                      const std::string& yName, bool keepFormulas);

  /// The parameters, as `formulon-cli dump --json` lists them.
  pybind11::dict Params();
  /// Sets parameters by their Python names (threads, restart_seconds,
  /// restart_trials, rangecheck, places, cancel_constants, weight, kind,
  /// priority, method, population, fit_constants, max_elements). A value
  /// outside its range is refused with ValueError, an unknown name with
  /// TypeError, before anything changes. The formulas are judged anew.
  void SetParams(const pybind11::kwargs& kwargs);

  /// Searches until `seconds` have passed, every worker has run `trials`
  /// trials (0: no limit), or a signal handler raises: the run is stopped
  /// as the Stop command stops it (its formulas kept) and the exception
  /// raised. `seed` seeds the random table (none: a seed of the system's).
  /// With `verbose` the progress line goes to sys.stderr every second.
  /// Returns {end, seconds, processorSeconds, evaluations,
  /// computedEvaluations, current, total}, kept as LastRun.
  pybind11::dict Search(std::optional<double> seconds, std::uint64_t trials, std::optional<std::uint32_t> seed,
                        int verbose);
  /// What the last search returned, or None.
  pybind11::object LastRun() { return lastRun_; }

  /// The results in the store's order, then the pending variants, as records
  /// with "pending".
  pybind11::list Formulas();
  /// Index (into Formulas) of the formula of the highest fitness; None without one.
  pybind11::object BestIndex();
  /// Indices (into Formulas) of the accuracy-size front, smallest formula first.
  std::vector<std::size_t> Front(bool resultsOnly);
  /// {"total", "current"}: the statistics of all runs and of the current period.
  pybind11::dict Stats();
  std::vector<std::string> Variables();
  bool IsTable();

  /// The values of formula `index` at the rows of `x` (one column per
  /// variable), computed by the evaluator of the search, bit for bit what it
  /// judged.
  pybind11::array_t<double> Predict(const Array& x, std::size_t index);
  /// Formula `index` as "text", "python", "c" or "latex", as `formulon-cli
  /// export` writes it.
  std::string Export(std::size_t index, const std::string& format);

  /// Saves atomically under the file's lock, with the command line's writer;
  /// OSError with the reason when it cannot.
  void Save(const std::filesystem::path& path);
  /// Reads a .flx project (judging its formulas anew; Ctrl+C stops that);
  /// OSError with the reason when it cannot.
  static std::unique_ptr<PythonProject> Load(const std::filesystem::path& path);
  /// The project as the bytes of its file, and back (for pickle).
  pybind11::bytes Bytes();
  static std::unique_ptr<PythonProject> FromBytes(const pybind11::bytes& data);

 private:
  Variant& Formula(std::size_t index);

  std::unique_ptr<Document> doc_;
  std::mutex mutex_;
  pybind11::object lastRun_ = pybind11::none();
};
