// formulon._formulon: the core of Formulon Zizi for Python (pybind11).
//
// One class, Project: a document (goal, parameters, results, pending
// variants, statistics) that is made from NumPy arrays or read from a .flx
// file, searched for a time or a number of trials, asked for its formulas as
// dictionaries (the records the command line's --json writes), evaluated on
// new columns, exported as code and saved. The estimator of scikit-learn,
// FormulonRegressor, is written in Python on top of it (python/formulon).
//
// Threads and signals: a search releases the GIL while the core's workers
// run. The calling thread wakes every 100 ms, takes the GIL and runs
// Python's signal handlers (PyErr_CheckSignals); when one raises (Ctrl+C
// raises KeyboardInterrupt), the run is stopped as the Stop command stops it
// (the workers' unfinished variants become pending variants, so the project
// holds everything found), and the exception is raised after that. One search
// runs at a time in a process (the core's random table is shared by the
// process): a second one, from another thread, waits for the first.
//
// Messages: the core reports through a Reporter. This module's collects them
// during each call; a failure raises an exception with the message that says
// why, and the warnings and errors of a call that succeeded are given to
// Python's warnings module as FormulonWarning. Texts are English: the
// module, like the command line, does not translate.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "common/FileLock.h"
#include "common/Log.h"
#include "common/Version.h"
#include "document/ProjectFile.h"
#include "expr/FlatProgram.h"
#include "goal/GoalColumns.h"
#include "goal/PointsReader.h"
#include "synthesis/ProjectRecords.h"
#include "synthesis/TimedSearch.h"

namespace py = pybind11;

namespace {

// ---------------------------------------------------------------------------
// Messages of the core.

struct Message {
  LogLevel level;
  std::string text;
};

// Collects what the core reports, from any thread (workers report too).
class ModuleReporter final : public Reporter {
 public:
  void Log(LogLevel level, const std::string& text, int sysError) override {
    std::string line = text;
    if (level == LogLevel::SysError && sysError != 0) line += Format(" (%s)", std::strerror(sysError));
    std::lock_guard<std::mutex> lock(mutex_);
    // A flood (a worker failing over and over) keeps its first messages.
    if (messages_.size() < 1000) messages_.push_back({level, std::move(line)});
  }
  std::vector<Message> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Message> taken;
    taken.swap(messages_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<Message> messages_;
};

ModuleReporter& TheReporter() {
  static ModuleReporter* reporter = new ModuleReporter;  // never destroyed: workers may outlive the module
  return *reporter;
}

PyObject* warningClass = nullptr;  // FormulonWarning, a RuntimeWarning

bool IsProblem(LogLevel level) {
  return level == LogLevel::Error || level == LogLevel::Warning || level == LogLevel::SysError;
}

// The core's messages of one call, taken when the call ends (with the GIL).
class Messages {
 public:
  Messages() { TheReporter().Take(); }
  // The problems reported, each as a FormulonWarning; the status lines
  // ("Threads running: 2 of 8 ...") on stderr when `verbose`.
  void Warn(bool verbose = false) {
    for (const Message& m : TheReporter().Take()) {
      if (IsProblem(m.level)) {
        if (PyErr_WarnEx(warningClass, m.text.c_str(), 2) != 0) throw py::error_already_set();
      } else if (verbose && m.level == LogLevel::Status) {
        py::module_::import("sys").attr("stderr").attr("write")(m.text + "\n");
      }
    }
  }
  // The last problem reported (the one that says why a call failed), or
  // `fallback` when none was.
  std::string Why(const std::string& fallback) {
    std::string why = fallback;
    for (const Message& m : TheReporter().Take())
      if (IsProblem(m.level)) why = m.text;
    return why;
  }
};

// ---------------------------------------------------------------------------
// Ctrl+C while the core works without the GIL.

// Runs Python's signal handlers, at most every 100 ms; remembers the exception
// one raised. Call without the GIL.
class SignalCheck {
 public:
  /// True when a handler raised: the work should stop.
  bool Raised() {
    if (error_) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(100)) return false;
    last_ = now;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) error_ = std::make_unique<py::error_already_set>();
    return error_ != nullptr;
  }
  /// Raises the handler's exception, if one was raised (with the GIL).
  void Rethrow() {
    if (error_) {
      py::error_already_set error = std::move(*error_);
      error_.reset();
      throw error;
    }
  }
  ~SignalCheck() {
    if (error_) {
      py::gil_scoped_acquire gil;
      error_.reset();
    }
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
  std::unique_ptr<py::error_already_set> error_;
};

// Lets Ctrl+C stop a revalidation (reading a project judges every formula
// anew, which takes long on a goal of millions of rows).
class SignalObserver final : public RevalidationObserver {
 public:
  explicit SignalObserver(SignalCheck& check) : check_(check) {}
  bool Continue(std::size_t) override { return !check_.Raised(); }

 private:
  SignalCheck& check_;
};

// One search at a time in the process: the round table and the evaluation
// counters are the process's.
std::mutex& SearchMutex() {
  static std::mutex mutex;
  return mutex;
}

// Takes `m` with the GIL released while waiting.
std::unique_lock<std::mutex> LockReleasingGil(std::mutex& m) {
  std::unique_lock<std::mutex> lock(m, std::defer_lock);
  if (!lock.try_lock()) {
    py::gil_scoped_release release;
    lock.lock();
  }
  return lock;
}

// ---------------------------------------------------------------------------
// Records as dictionaries.

py::object Value(const RecordValue& value) {
  return std::visit([](const auto& v) -> py::object { return py::cast(v); }, value);
}

py::dict Dict(const Record& record) {
  py::dict d;
  for (const RecordField& field : record) d[field.key] = Value(field.value);
  return d;
}

// ---------------------------------------------------------------------------
// Arrays.

using Array = py::array_t<double, py::array::forcecast>;

// The columns of a 2-D array (rows x columns) as arrays of their own.
std::vector<std::vector<double>> Columns(const Array& x) {
  if (x.ndim() != 2) throw py::value_error("X must be a 2-D array (rows x columns)");
  const auto view = x.unchecked<2>();
  const py::ssize_t rows = view.shape(0), columns = view.shape(1);
  std::vector<std::vector<double>> out(static_cast<std::size_t>(columns), std::vector<double>(rows));
  py::gil_scoped_release release;
  for (py::ssize_t c = 0; c < columns; ++c) {
    double* column = out[static_cast<std::size_t>(c)].data();
    for (py::ssize_t r = 0; r < rows; ++r) column[r] = view(r, c);
  }
  return out;
}

// ---------------------------------------------------------------------------
// The project.

class Project {
 public:
  Project() : doc_(std::make_unique<Document>()) {}

  // -- Goal --------------------------------------------------------------

  /// Makes the goal the columns of `x` against `y`; returns the number of
  /// points dropped for repeating an x (one input column only).
  std::size_t SetGoal(const Array& x, const Array& y, const std::vector<std::string>& names, const std::string& yName) {
    auto lock = LockReleasingGil(mutex_);
    if (y.ndim() != 1) throw py::value_error("y must be a 1-D array");
    if (x.ndim() != 2 || x.shape(0) != y.shape(0))
      throw py::value_error("X must be a 2-D array with one row for each value of y");
    std::vector<std::vector<double>> columns = Columns(x);
    std::vector<double> values(y.data(), y.data() + y.shape(0));
    Messages messages;
    ColumnsGoal made;
    {
      py::gil_scoped_release release;
      Document& doc = *doc_;
      made = SetColumnsGoal(doc.goal, std::move(columns), std::move(values), names, yName);
      if (made.problem.empty()) {
        // A new goal: formulas found for another one have nothing to say about it.
        doc.results.Clear();
        doc.pendings.Clear();
        doc.stats.Reset();
        // A new goal searches with the evolution, as the command line's does.
        doc.params.searchMethod = SynthesisParams::kSearchEvolution;
        if (!doc.goal.GetGoal(true)) made.problem = doc.goal.LastFailure().message;
      }
    }
    if (!made.problem.empty()) {
      messages.Why(std::string());  // the build's own report says the same
      throw py::value_error(made.problem);
    }
    messages.Warn();
    return made.droppedPoints;
  }

  // -- Parameters --------------------------------------------------------

  py::dict Params() {
    auto lock = LockReleasingGil(mutex_);
    return Dict(ParamsRecord(doc_->params));
  }

  /// Sets the parameters named (the Python names of the estimator); values
  /// outside their ranges are refused with ValueError before anything changes.
  void SetParams(const py::kwargs& kwargs) {
    auto lock = LockReleasingGil(mutex_);
    SynthesisParams p = doc_->params;
    for (const auto& item : kwargs) {
      const std::string key = py::cast<std::string>(item.first);
      const py::handle value = item.second;
      if (key == "threads") {
        p.threadCount = IntIn(key, value, SynthesisParams::kMinThreads, SynthesisParams::kMaxThreads);
      } else if (key == "restart_seconds") {
        p.restartByTime = 1;
        p.restartValue = IntIn(key, value, 1, 2147483647);
      } else if (key == "restart_trials") {
        p.restartByTime = 0;
        p.restartValue = IntIn(key, value, 1, 2147483647);
      } else if (key == "rangecheck") {
        p.rangeCheck = py::cast<bool>(value) ? 1 : 0;
      } else if (key == "places") {
        p.roundingPlaces =
            value.is_none() ? SynthesisParams::kNoRounding
                            : IntIn(key, value, SynthesisParams::kNoRounding, SynthesisParams::kMaxPlaces);
      } else if (key == "cancel_constants") {
        p.cancelConstants = py::cast<bool>(value) ? 1 : 0;
      } else if (key == "weight") {
        const double w = Number(key, value);
        if (!(w >= 0.0 && w <= 1.0)) throw py::value_error(Format("weight: %g is not from 0 to 1", w));
        p.weightFactor = w;
      } else if (key == "kind") {
        p.pointFitness = Choice(key, value, {"relative", "exponential"});
      } else if (key == "priority") {
        p.lowPriority = Choice(key, value, {"low", "normal"}) == 0 ? 1 : 0;
      } else if (key == "method") {
        p.searchMethod = Choice(key, value, {"classic", "evolution"}) == 0 ? SynthesisParams::kSearchClassic
                                                                          : SynthesisParams::kSearchEvolution;
      } else if (key == "population") {
        p.populationSize = IntIn(key, value, SynthesisParams::kMinPopulation, SynthesisParams::kMaxPopulation);
      } else if (key == "fit_constants") {
        p.fitConstants = py::cast<bool>(value) ? 1 : 0;
      } else if (key == "max_elements") {
        p.maxElements = IntIn(key, value, SynthesisParams::kMinElements, SynthesisParams::kMaxElements);
      } else {
        throw py::type_error("set_params() got an unknown parameter '" + key + "'");
      }
    }
    Messages messages;
    SignalCheck signals;
    bool done;
    {
      py::gil_scoped_release release;
      SignalObserver observer(signals);
      RevalidationWatch watch(observer);
      // Stored results and pending variants are judged anew with the new
      // weight, places and fitness kind.
      ApplyParams(*doc_, p);
      done = Revalidate(*doc_);
    }
    signals.Rethrow();
    if (!done) throw std::runtime_error(messages.Why("the formulas could not be judged anew"));
    messages.Warn();
  }

  // -- Search ------------------------------------------------------------

  /// Runs a search until `seconds` have passed (None: no time limit), every
  /// worker has run `trials` trials (0: no limit) or a signal handler raises.
  py::dict Search(std::optional<double> seconds, std::uint64_t trials, std::optional<std::uint32_t> seed,
                  int verbose) {
    if (seconds && !(*seconds > 0 && std::isfinite(*seconds)))
      throw py::value_error(Format("seconds: %g is not a time above 0", *seconds));
    if (!seconds && trials == 0) throw py::value_error("a search needs a time limit (seconds) or a trial limit");
    auto lock = LockReleasingGil(mutex_);
    auto searching = LockReleasingGil(SearchMutex());
    Messages messages;
    SignalCheck signals;
    const double limit = seconds ? *seconds : 0.0;
    Document& doc = *doc_;
    if (!doc.goal.GetGoal(true)) throw py::value_error(messages.Why("the project has no goal"));
    TimedSearch run(doc);
    bool started;
    {
      py::gil_scoped_release release;
      SignalObserver observer(signals);
      RevalidationWatch watch(observer);
      started = run.Start(seed, trials);
    }
    signals.Rethrow();
    if (!started) throw std::runtime_error(messages.Why("Synthesis could not be started"));
    if (verbose > 0) messages.Warn(true);

    TimedSearch::End end;
    double lastLine = 0;
    {
      py::gil_scoped_release release;
      end = run.Run(
          limit, 100,
          [&](int ms) {
            // Until the time limit at the most; at once when every worker
            // has run its trials.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            for (;;) {
              auto step = std::chrono::milliseconds(5);
              if (limit > 0) {
                const double left = limit - run.Seconds();
                if (left <= 0) break;
                step = std::min(step, std::chrono::milliseconds(static_cast<long long>(std::ceil(left * 1000))));
              }
              std::this_thread::sleep_for(step);
              if (std::chrono::steady_clock::now() >= until || run.Controller().AllEnded()) break;
            }
            return signals.Raised();
          },
          [&](const TimedSearch::Pass& pass) {
            if (verbose > 0 && pass.seconds - lastLine >= 1.0) {
              lastLine = pass.seconds;
              const std::string line = ProgressLine(run.Progress(pass.seconds)) + "\n";
              py::gil_scoped_acquire gil;
              try {
                py::module_::import("sys").attr("stderr").attr("write")(line);
              } catch (py::error_already_set&) {
                // A closed or broken stderr does not end the search.
              }
            }
          });
    }
    const SearchEvaluations evaluations = run.Evaluations();
    py::dict result;
    result["end"] = end == TimedSearch::End::kFinished  ? "trials"
                    : end == TimedSearch::End::kStopped ? "interrupted"
                                                        : "seconds";
    result["seconds"] = run.Seconds();
    result["processorSeconds"] = run.ProcessorSecondsUsed();
    result["evaluations"] = evaluations.judged;
    result["computedEvaluations"] = evaluations.computed;
    result["current"] = Dict(StatsRecord(doc.stats.currentStats));
    result["total"] = Dict(StatsRecord(AllRuns(doc)));
    lastRun_ = result;
    signals.Rethrow();
    messages.Warn(verbose > 0);
    return result;
  }

  py::object LastRun() { return lastRun_; }

  // -- Formulas ----------------------------------------------------------

  /// The results in the store's order, then the pending variants, as records.
  py::list Formulas() {
    auto lock = LockReleasingGil(mutex_);
    py::list list;
    for (const ProjectFormula& f : ListFormulas(*doc_)) list.append(Dict(FormulaRecord(f)));
    return list;
  }

  /// The index (into Formulas) of the formula of the highest fitness; None
  /// without a formula.
  py::object BestIndex() {
    auto lock = LockReleasingGil(mutex_);
    const std::vector<ProjectFormula> formulas = ListFormulas(*doc_);
    const BestFormula best = FindBestFormula(*doc_);
    for (std::size_t i = 0; i < formulas.size(); ++i)
      if (formulas[i].variant == best.variant) return py::int_(i);
    return py::none();
  }

  std::vector<std::size_t> Front(bool resultsOnly) {
    auto lock = LockReleasingGil(mutex_);
    const std::vector<ProjectFormula> all = ListFormulas(*doc_);
    if (!resultsOnly) return FormulaFront(all);
    return FormulaFront(ListFormulas(*doc_, true));
  }

  py::dict Stats() {
    auto lock = LockReleasingGil(mutex_);
    py::dict d;
    d["total"] = Dict(StatsRecord(AllRuns(*doc_)));
    d["current"] = Dict(StatsRecord(doc_->stats.currentStats));
    return d;
  }

  std::vector<std::string> Variables() {
    auto lock = LockReleasingGil(mutex_);
    return doc_->variables.Names();
  }

  bool IsTable() {
    auto lock = LockReleasingGil(mutex_);
    return doc_->goal.IsTable();
  }

  /// The values of formula `index` (of Formulas) at the rows of `x`, one
  /// column per variable, through the evaluator of the search.
  py::array_t<double> Predict(const Array& x, std::size_t index) {
    auto lock = LockReleasingGil(mutex_);
    if (x.ndim() != 2) throw py::value_error("X must be a 2-D array (rows x columns)");
    const std::size_t columns = doc_->variables.size();
    if (static_cast<std::size_t>(x.shape(1)) != columns)
      throw py::value_error(Format("X has %zd columns, but the formulas read %zu variables", x.shape(1), columns));
    Variant& v = Formula(index);
    const std::size_t rows = static_cast<std::size_t>(x.shape(0));
    py::array_t<double> out(static_cast<py::ssize_t>(rows));
    double* result = out.mutable_data();
    if (rows == 0) return out;
    const auto view = x.unchecked<2>();
    const bool fortran = (x.flags() & py::array::f_style) != 0;
    py::gil_scoped_release release;
    FlatProgram program;
    program.Compile(v, columns);
    if (fortran) {
      // The columns in place.
      std::vector<const double*> pointers(columns);
      for (std::size_t c = 0; c < columns; ++c) pointers[c] = x.data() + c * rows;
      program.Evaluate(pointers.data(), rows, result);
      return out;
    }
    // Rows in blocks, each copied into columns.
    constexpr std::size_t kRows = 4096;
    std::vector<double> block(columns * kRows);
    std::vector<const double*> pointers(columns);
    for (std::size_t start = 0; start < rows; start += kRows) {
      const std::size_t n = std::min(kRows, rows - start);
      for (std::size_t c = 0; c < columns; ++c) {
        double* column = block.data() + c * kRows;
        for (std::size_t r = 0; r < n; ++r)
          column[r] = view(static_cast<py::ssize_t>(start + r), static_cast<py::ssize_t>(c));
        pointers[c] = column;
      }
      program.Evaluate(pointers.data(), n, result + start);
    }
    return out;
  }

  /// Formula `index` as text, Python, C or LaTeX, as `formulon-cli export`
  /// writes it.
  std::string Export(std::size_t index, const std::string& format) {
    auto lock = LockReleasingGil(mutex_);
    const std::vector<ProjectFormula> formulas = ListFormulas(*doc_);
    if (index >= formulas.size()) throw py::index_error(Format("there is no formula %zu", index));
    FormulaForm form;
    if (format == "text")
      form = FormulaForm::kText;
    else if (format == "python")
      form = FormulaForm::kPython;
    else if (format == "c")
      form = FormulaForm::kC;
    else if (format == "latex")
      form = FormulaForm::kLatex;
    else
      throw py::value_error("format: '" + format + "' is not text, python, c or latex");
    std::string error;
    const std::string code = ExportFormula(formulas[index], form, doc_->variables.Names(), &error);
    if (!error.empty()) throw py::value_error(error);
    return code;
  }

  // -- Files -------------------------------------------------------------

  /// Saves the project atomically, as the command line does, holding the
  /// file's lock while it writes.
  void Save(const std::string& path) {
    auto lock = LockReleasingGil(mutex_);
    Messages messages;
    bool saved;
    {
      py::gil_scoped_release release;
      FileLock fileLock;
      saved = LockProjectFile(path, fileLock) && SaveProjectFile(path, *doc_, WriteHooks(), &fileLock);
    }
    if (!saved) {
      const std::string why = messages.Why("Error writing file " + path);
      PyErr_SetString(PyExc_OSError, why.c_str());
      throw py::error_already_set();
    }
    messages.Warn();
  }

  static std::unique_ptr<Project> Load(const std::string& path) {
    auto project = std::make_unique<Project>();
    Messages messages;
    SignalCheck signals;
    bool loaded;
    {
      py::gil_scoped_release release;
      SignalObserver observer(signals);
      RevalidationWatch watch(observer);
      loaded = LoadProjectFile(path, *project->doc_);
    }
    signals.Rethrow();
    if (!loaded) {
      const std::string why = messages.Why("Error reading file: " + path);
      PyErr_SetString(PyExc_OSError, why.c_str());
      throw py::error_already_set();
    }
    messages.Warn();
    return project;
  }

  /// The whole project as the bytes of its file (for pickle).
  py::bytes Bytes() {
    auto lock = LockReleasingGil(mutex_);
    std::ostringstream image(std::ios::binary);
    Messages messages;
    bool written;
    {
      py::gil_scoped_release release;
      written = WriteDocument(image, *doc_);
    }
    if (!written) throw std::runtime_error(messages.Why("the project could not be written"));
    return py::bytes(image.str());
  }

  static std::unique_ptr<Project> FromBytes(const py::bytes& bytes) {
    auto project = std::make_unique<Project>();
    std::istringstream image(std::string(bytes), std::ios::binary);
    Messages messages;
    SignalCheck signals;
    bool read;
    {
      py::gil_scoped_release release;
      SignalObserver observer(signals);
      RevalidationWatch watch(observer);
      read = ReadDocument(image, *project->doc_);
    }
    signals.Rethrow();
    if (!read) throw py::value_error(messages.Why("not the bytes of a project"));
    messages.Warn();
    return project;
  }

 private:
  Variant& Formula(std::size_t index) {
    const std::vector<ProjectFormula> formulas = ListFormulas(*doc_);
    if (index >= formulas.size()) throw py::index_error(Format("there is no formula %zu", index));
    return *formulas[index].variant;
  }

  static int IntIn(const std::string& key, py::handle value, long long min, long long max) {
    // Integers of any kind (NumPy's too), but neither bool nor float.
    PyObject* index = py::isinstance<py::bool_>(value) ? nullptr : PyNumber_Index(value.ptr());
    if (!index) {
      PyErr_Clear();
      throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not a whole number");
    }
    const py::int_ whole = py::reinterpret_steal<py::int_>(index);
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
    if (overflow != 0)
      throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not from " +
                            std::to_string(min) + " to " + std::to_string(max));
    if (v < min || v > max)
      throw py::value_error(Format("%s: %lld is not from %lld to %lld", key.c_str(), v, min, max));
    return static_cast<int>(v);
  }

  static double Number(const std::string& key, py::handle value) {
    // Numbers of any kind (NumPy's too), but neither bool nor text.
    PyObject* number = py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value)
                           ? nullptr
                           : PyNumber_Float(value.ptr());
    if (!number) {
      PyErr_Clear();
      throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not a number");
    }
    return py::reinterpret_steal<py::float_>(number).cast<double>();
  }

  static int Choice(const std::string& key, py::handle value, const std::vector<std::string>& choices) {
    if (py::isinstance<py::str>(value)) {
      const std::string text = py::cast<std::string>(value);
      for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == text) return static_cast<int>(i);
    }
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i)
      list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + ("'" + choices[i] + "'");
    throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not " + list);
  }

  std::unique_ptr<Document> doc_;
  std::mutex mutex_;
  py::object lastRun_ = py::none();
};

}  // namespace

PYBIND11_MODULE(_formulon, m) {
  m.doc() = "The core of Formulon Zizi: goals, searches, formulas and project files (see formulon.FormulonRegressor).";
  SetReporter(&TheReporter());
  warningClass = PyErr_NewExceptionWithDoc("formulon.FormulonWarning",
                                           "What the search core of Formulon Zizi reports while it works.",
                                           PyExc_RuntimeWarning, nullptr);
  if (!warningClass) throw py::error_already_set();
  m.attr("FormulonWarning") = py::handle(warningClass);
  m.attr("__version__") = ProgramVersion();
  m.attr("MAX_VARIABLES") = VariableTable::kMaxVariables;
  m.attr("MAX_THREADS") = SynthesisParams::kMaxThreads;
  m.attr("LIMITS") = py::dict(
      py::arg("threads") = py::make_tuple(SynthesisParams::kMinThreads, SynthesisParams::kMaxThreads),
      py::arg("places") = py::make_tuple(SynthesisParams::kNoRounding, SynthesisParams::kMaxPlaces),
      py::arg("population") = py::make_tuple(SynthesisParams::kMinPopulation, SynthesisParams::kMaxPopulation),
      py::arg("max_elements") = py::make_tuple(SynthesisParams::kMinElements, SynthesisParams::kMaxElements));
  m.def("processor_limit", [] { return SynthesisParams::ProcessorLimit(); },
        "Most workers a search starts on this computer: its processors, at most 8.");
  m.def("clean_names", &PointsReader::TableNames, py::arg("names"),
        "Variable names for columns named so, as the command line makes them from a file's header: what is not a\n"
        "letter, digit or _ becomes _, a leading digit gets _ before it, a long name is cut, a function name gets\n"
        "_ after it, an empty name is x1, x2 ... by its place, and a repeated name gets _2, _3 ...");

  py::class_<Project>(m, "Project",
                      "A project of Formulon Zizi: the goal, the parameters, the results, the pending variants and\n"
                      "the statistics, as a .flx file holds them.")
      .def(py::init<>())
      .def("set_goal", &Project::SetGoal, py::arg("X"), py::arg("y"), py::arg("names") = std::vector<std::string>(),
           py::arg("y_name") = std::string(),
           "Makes the goal y = f(columns of X): one column gives a goal of points (x, y), one for each distinct x\n"
           "(the first of a repeated x), two to MAX_VARIABLES columns a table named after `names` (clean_names).\n"
           "Clears the formulas and statistics. Returns the number of points dropped for repeating an x.")
      .def("params", &Project::Params, "The parameters, as `formulon-cli dump --json` lists them.")
      .def("set_params", &Project::SetParams,
           "Sets parameters by name: threads, restart_seconds, restart_trials, rangecheck, places (None: off),\n"
           "cancel_constants, weight, kind ('relative', 'exponential'), priority ('low', 'normal'), method\n"
           "('classic', 'evolution'), population, fit_constants, max_elements. Formulas are judged anew.")
      .def("search", &Project::Search, py::arg("seconds") = py::none(), py::arg("trials") = 0,
           py::arg("seed") = py::none(), py::arg("verbose") = 0,
           "Searches until `seconds` have passed, every worker has run `trials` trials, or a signal handler\n"
           "raises (Ctrl+C): the run is then stopped, its formulas kept, and the exception raised. Returns\n"
           "{'end': 'seconds'|'trials'|'interrupted', 'seconds', 'processorSeconds', 'evaluations',\n"
           "'computedEvaluations', 'current', 'total'}, also kept as last_run.")
      .def_property_readonly("last_run", &Project::LastRun, "What the last search returned, or None.")
      .def("formulas", &Project::Formulas,
           "The results, then the pending variants, as `formulon-cli search --json` writes them, each with\n"
           "'pending'.")
      .def("best_index", &Project::BestIndex, "Index of the formula of the highest fitness, or None.")
      .def("front", &Project::Front, py::arg("results_only") = false,
           "Indices of the accuracy-size front (as `formulon-cli front`), smallest formula first.")
      .def("stats", &Project::Stats, "{'total', 'current'}: the statistics of all runs and of the current period.")
      .def_property_readonly("variables", &Project::Variables, "The names of the variables, in column order.")
      .def_property_readonly("is_table", &Project::IsTable, "Whether the goal is a table of several inputs.")
      .def("predict", &Project::Predict, py::arg("X"), py::arg("index"),
           "The values of formula `index` at the rows of X (one column per variable).")
      .def("export", &Project::Export, py::arg("index"), py::arg("format") = "python",
           "Formula `index` as 'text', 'python', 'c' or 'latex', as `formulon-cli export` writes it.")
      .def("save", &Project::Save, py::arg("path"),
           "Saves the project as a .flx file, atomically (never half-written), holding the file's lock.")
      .def_static("load", &Project::Load, py::arg("path"), "Reads a .flx project (its formulas are judged anew).")
      .def("to_bytes", &Project::Bytes, "The project as the bytes of its file.")
      .def_static("from_bytes", &Project::FromBytes, py::arg("data"), "A project from the bytes of its file.")
      .def(py::pickle([](Project& p) { return p.Bytes(); },
                      [](const py::bytes& data) { return Project::FromBytes(data); }));
}
