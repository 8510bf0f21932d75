/*
 * Binds one project document to Python: each public method takes the project's mutex through
 * LockReleasingGil, checks and converts its Python arguments with the GIL held, then releases the
 * GIL for the core's work (building the goal, judging formulas anew, searching, reading and
 * writing files) and raises Python exceptions only once it holds the GIL again. A CallMessages
 * object gathers what the core reports during a call; Why folds those messages into an exception's
 * text and Warn shows them as warnings. Calls that judge formulas anew put a SignalObserver inside
 * a RevalidationWatch so that a raised signal handler can stop the work, and SignalCheck::Rethrow
 * raises that exception afterwards. Search also holds the process-wide SearchMutex, always taken
 * after the project's own lock.
 */
#include "python/PythonProject.h"

#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>
#include <variant>

#include "common/FileLock.h"
#include "document/ProjectFile.h"
#include "expr/FlatProgram.h"
#include "goal/GoalColumns.h"
#include "python/CoreMessages.h"
#include "python/SignalCheck.h"
#include "synthesis/ProjectRecords.h"
#include "synthesis/TimedSearch.h"

namespace py = pybind11;

namespace {

// One search at a time in the process: the round table and the evaluation
// counters are the process's.
std::mutex& SearchMutex() {
  // A function-local static is initialized once, even when several threads call this at the same
  // time.
  static std::mutex mutex;
  return mutex;
}

// Takes `m` with the GIL released while waiting.
std::unique_lock<std::mutex> LockReleasingGil(std::mutex& m) {
  std::unique_lock<std::mutex> lock(m, std::defer_lock);
  // Trying first means an uncontended lock never gives up the GIL. When the lock is contended, the
  // GIL is released while blocking because the holder may need the GIL to finish, as Search does
  // to write progress lines and to run signal handlers; blocking with the GIL held would deadlock.
  if (!lock.try_lock()) {
    py::gil_scoped_release release;
    lock.lock();
  }
  return lock;
}

// Records as dictionaries.
py::object Value(const RecordValue& value) {
  // The generic lambda casts whichever alternative the variant holds with pybind11's own casters.
  return std::visit([](const auto& v) -> py::object { return py::cast(v); }, value);
}

py::dict Dict(const Record& record) {
  py::dict d;
  // When a key repeats, the later field's value replaces the earlier one in the dictionary.
  for (const RecordField& field : record) d[field.key] = Value(field.value);
  return d;
}

// The columns of a 2-D array (rows x columns) as arrays of their own.
std::vector<std::vector<double>> Columns(const PythonProject::Array& x) {
  if (x.ndim() != 2) throw py::value_error("X must be a 2-D array (rows x columns)");
  // The unchecked view skips bounds checks, which holds because ndim was checked just above.
  const auto view = x.unchecked<2>();
  const py::ssize_t rows = view.shape(0), columns = view.shape(1);
  // The result is column-major: a 3 x 2 array gives 2 vectors of 3 values each.
  std::vector<std::vector<double>> out(static_cast<std::size_t>(columns), std::vector<double>(rows));
  // The copy reads only the array's buffer, which `x` keeps alive, so it needs no GIL.
  py::gil_scoped_release release;
  for (py::ssize_t c = 0; c < columns; ++c) {
    double* column = out[static_cast<std::size_t>(c)].data();
    for (py::ssize_t r = 0; r < rows; ++r) column[r] = view(r, c);
  }
  return out;
}


// A whole number of any kind (NumPy's too), but neither bool nor float, in
// [min, max]; ValueError naming `key` otherwise.
int IntIn(const std::string& key, py::handle value, long long min, long long max) {
  // Integers of any kind (NumPy's too), but neither bool nor float.
  PyObject* index = py::isinstance<py::bool_>(value) ? nullptr : PyNumber_Index(value.ptr());
  // PyNumber_Index fails for floats and text and leaves an error set. Bool is refused before the
  // call because it is an int subclass and would otherwise pass as 0 or 1.
  if (!index) {
    // The pending Python error is cleared so that only the ValueError thrown next is reported.
    PyErr_Clear();
    throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not a whole number");
  }
  // Stealing the new reference lets `whole` release it on every path.
  const py::int_ whole = py::reinterpret_steal<py::int_>(index);
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
  // On overflow `v` holds no usable value, so the message shows the repr instead: 2**70 reads "…:
  // 1180591620717411303424 is not from 1 to 64".
  if (overflow != 0)
    throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not from " +
                          std::to_string(min) + " to " + std::to_string(max));
  // For example, 0 for a range of 1 to 64 gives "threads: 0 is not from 1 to 64".
  if (v < min || v > max)
    throw py::value_error(Format("%s: %lld is not from %lld to %lld", key.c_str(), v, min, max));
  return static_cast<int>(v);
}

// A number of any kind (NumPy's too), but neither bool nor text; ValueError
// naming `key` otherwise.
double Number(const std::string& key, py::handle value) {
  // Numbers of any kind (NumPy's too), but neither bool nor text.
  PyObject* number = py::isinstance<py::bool_>(value) || py::isinstance<py::str>(value)
                         ? nullptr
                         : PyNumber_Float(value.ptr());
  // PyNumber_Float would parse text such as "0.5" and would turn True into 1.0, which is why str
  // and bool are refused before the call. NaN passes this check.
  if (!number) {
    PyErr_Clear();
    throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not a number");
  }
  return py::reinterpret_steal<py::float_>(number).cast<double>();
}

// The index of `value` among `choices`; ValueError naming `key` otherwise.
int Choice(const std::string& key, py::handle value, const std::vector<std::string>& choices) {
  // A value that is not a str skips the search and goes straight to the error.
  if (py::isinstance<py::str>(value)) {
    const std::string text = py::cast<std::string>(value);
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i] == text) return static_cast<int>(i);
  }
  std::string list;
  // The list of choices reads "'low' or 'normal'" for two and "'a', 'b' or 'c'" for three.
  for (std::size_t i = 0; i < choices.size(); ++i)
    list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + ("'" + choices[i] + "'");
  throw py::value_error(key + ": " + py::cast<std::string>(py::repr(value)) + " is not " + list);
}

}  // namespace

// A new project has no goal, so Search refuses to run until SetGoal or a load gives it one.
PythonProject::PythonProject() : doc_(std::make_unique<Document>()) {}

std::size_t PythonProject::SetGoal(const Array& x, const Array& y, const std::vector<std::string>& names,
                                   const std::string& yName, bool keepFormulas) {
  // The lock is taken before the shape checks, so they see the same state as the change that
  // follows.
  auto lock = LockReleasingGil(mutex_);
  if (y.ndim() != 1) throw py::value_error("y must be a 1-D array");
  if (x.ndim() != 2 || x.shape(0) != y.shape(0))
    throw py::value_error("X must be a 2-D array with one row for each value of y");
  std::vector<std::vector<double>> columns = Columns(x);
  std::vector<double> values(y.data(), y.data() + y.shape(0));
  CallMessages messages;
  SignalCheck signals;
  ColumnsGoal made;
  bool judged = true;
  {
    py::gil_scoped_release release;
    Document& doc = *doc_;
    // A column count different from the variable count is refused only when formulas exist. For
    // example, formulas over 3 variables and an X with 4 columns give the message below; with no
    // formulas, any count is accepted.
    if (keepFormulas && columns.size() != doc.variables.size() && !ListFormulas(doc).empty())
      made.problem = Format("the formulas read %zu variables, but X has %zu columns", doc.variables.size(),
                            columns.size());
    else
      made = SetColumnsGoal(doc.goal, std::move(columns), std::move(values), names, yName);
    if (made.problem.empty()) {
      if (keepFormulas) {
        // The formulas found stay, judged anew against this goal now; the
        // next search takes up the pending variants first.
        MarkGoalChanged(doc);
        SignalObserver observer(signals);
        RevalidationWatch watch(observer);
        // A false result becomes a RuntimeError below, unless a signal exception is raised first.
        judged = Revalidate(doc);
      } else {
        // A new goal: formulas found for another one say nothing of it.
        doc.results.Clear();
        doc.pendings.Clear();
        doc.stats.Reset();
        // A new goal searches with the evolution, as the command line's does.
        doc.params.searchMethod = SynthesisParams::kSearchEvolution;
      }
      // Building the goal once more checks that it is usable; if it is not, the goal's own failure
      // message becomes the ValueError.
      if (!doc.goal.GetGoal(true)) made.problem = doc.goal.LastFailure().message;
    }
  }
  signals.Rethrow();  // Ctrl+C while judging: the formulas are judged again by the next search
  if (!made.problem.empty()) {
    messages.Why(std::string());  // the build's own report says the same
    throw py::value_error(made.problem);
  }
  if (!judged) throw std::runtime_error(messages.Why("the formulas could not be judged anew"));
  messages.Warn();
  // The count of dropped rows comes from SetColumnsGoal.
  return made.droppedPoints;
}

py::dict PythonProject::Params() {
  auto lock = LockReleasingGil(mutex_);
  return Dict(ParamsRecord(doc_->params));
}

void PythonProject::SetParams(const py::kwargs& kwargs) {
  auto lock = LockReleasingGil(mutex_);
  // The changes are made on a copy, so a refused keyword throws before doc_->params is touched.
  SynthesisParams p = doc_->params;
  for (const auto& item : kwargs) {
    const std::string key = py::cast<std::string>(item.first);
    const py::handle value = item.second;
    if (key == "threads") {
      p.threadCount = IntIn(key, value, SynthesisParams::kMinThreads, SynthesisParams::kMaxThreads);
    } else if (key == "restart_seconds") {
      // restart_seconds and restart_trials share one value, so whichever comes later in the
      // keywords wins: restart_seconds=60, restart_trials=1000 leaves trials and 1000.
      p.restartByTime = 1;
      p.restartValue = IntIn(key, value, 1, 2147483647);
    } else if (key == "restart_trials") {
      p.restartByTime = 0;
      p.restartValue = IntIn(key, value, 1, 2147483647);
    } else if (key == "rangecheck") {
      p.rangeCheck = py::cast<bool>(value) ? 1 : 0;
    } else if (key == "places") {
      // None stands for no rounding. The lower bound kNoRounding also accepts that value given as
      // a number.
      p.roundingPlaces =
          value.is_none() ? SynthesisParams::kNoRounding
                          : IntIn(key, value, SynthesisParams::kNoRounding, SynthesisParams::kMaxPlaces);
    } else if (key == "cancel_constants") {
      p.cancelConstants = py::cast<bool>(value) ? 1 : 0;
    } else if (key == "weight") {
      const double w = Number(key, value);
      // The check is written negated so that NaN, which fails every comparison, is refused too.
      if (!(w >= 0.0 && w <= 1.0)) throw py::value_error(Format("weight: %g is not from 0 to 1", w));
      p.weightFactor = w;
    } else if (key == "kind") {
      p.pointFitness = Choice(key, value, {"relative", "exponential"});
    } else if (key == "priority") {
      // Choice returns 0 for "low", which maps to lowPriority 1.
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
      // TypeError matches what Python raises for an unexpected keyword argument.
      throw py::type_error("set_params() got an unknown parameter '" + key + "'");
    }
  }
  CallMessages messages;
  SignalCheck signals;
  bool done;
  {
    py::gil_scoped_release release;
    SignalObserver observer(signals);
    RevalidationWatch watch(observer);
    // Stored results and pending variants are judged anew with the new
    // weight, places and fitness kind.
    ApplyParams(*doc_, p);
    // ApplyParams and Revalidate run with the GIL released, under the observer, so Ctrl+C can stop
    // the judging.
    done = Revalidate(*doc_);
  }
  signals.Rethrow();
  if (!done) throw std::runtime_error(messages.Why("the formulas could not be judged anew"));
  messages.Warn();
}

py::dict PythonProject::Search(std::optional<double> seconds, std::uint64_t trials, std::optional<std::uint32_t> seed,
                int verbose) {
  // The arguments are checked before any lock is taken. Zero, negative, infinite and NaN times are
  // refused because each one fails the negated test.
  if (seconds && !(*seconds > 0 && std::isfinite(*seconds)))
    throw py::value_error(Format("seconds: %g is not a time above 0", *seconds));
  // A trial limit of 0 means no limit, so without seconds the search would never end.
  if (!seconds && trials == 0) throw py::value_error("a search needs a time limit (seconds) or a trial limit");
  auto lock = LockReleasingGil(mutex_);
  auto searching = LockReleasingGil(SearchMutex());
  CallMessages messages;
  SignalCheck signals;
  // A limit of 0 tells Run and the wait below that there is no time limit.
  const double limit = seconds ? *seconds : 0.0;
  Document& doc = *doc_;
  // The goal is checked before a TimedSearch is built over the document.
  if (!doc.goal.GetGoal(true)) throw py::value_error(messages.Why("the project has no goal"));
  TimedSearch run(doc);
  bool started;
  {
    py::gil_scoped_release release;
    SignalObserver observer(signals);
    RevalidationWatch watch(observer);
    // Start runs under the observer, so any judging it does can be stopped by a signal.
    started = run.Start(seed, trials);
  }
  signals.Rethrow();
  if (!started) throw std::runtime_error(messages.Why("Synthesis could not be started"));
  // Messages from starting are shown only when verbose is on.
  if (verbose > 0) messages.Warn(true);

  TimedSearch::End end;
  double lastLine = 0;
  {
    py::gil_scoped_release release;
    // The wait callback sleeps in steps of at most 5 ms and reports whether a signal handler
    // raised, which stops the run. The pass callback writes the progress line.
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
              // The last step is cut to the time left, rounded up: with a limit of 2.0 s and
              // 1.9973 s passed, the step is 3 ms.
              step = std::min(step, std::chrono::milliseconds(static_cast<long long>(std::ceil(left * 1000))));
            }
            std::this_thread::sleep_for(step);
            // Ending the wait when every worker has ended keeps a trial-limited search from
            // sleeping out the rest of its interval.
            if (std::chrono::steady_clock::now() >= until || run.Controller().AllEnded()) break;
          }
          return signals.Raised();
        },
        [&](const TimedSearch::Pass& pass) {
          // lastLine holds the run time of the last line written, which keeps lines at least one
          // second of run time apart.
          if (verbose > 0 && pass.seconds - lastLine >= 1.0) {
            lastLine = pass.seconds;
            const std::string line = ProgressLine(run.Progress(pass.seconds)) + "\n";
            // The GIL is taken only for the write, inside the callback that otherwise runs without
            // it.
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
  // kFinished maps to "trials", kStopped to "interrupted", and any other end to "seconds".
  result["end"] = end == TimedSearch::End::kFinished  ? "trials"
                  : end == TimedSearch::End::kStopped ? "interrupted"
                                                      : "seconds";
  result["seconds"] = run.Seconds();
  result["processorSeconds"] = run.ProcessorSecondsUsed();
  result["evaluations"] = evaluations.judged;
  result["computedEvaluations"] = evaluations.computed;
  result["current"] = Dict(StatsRecord(doc.stats.currentStats));
  result["total"] = Dict(StatsRecord(AllRuns(doc)));
  // The result is stored before Rethrow, so LastRun also describes a search that ends by raising a
  // signal's exception.
  lastRun_ = result;
  signals.Rethrow();
  messages.Warn(verbose > 0);
  return result;
}

py::list PythonProject::Formulas() {
  auto lock = LockReleasingGil(mutex_);
  py::list list;
  for (const ProjectFormula& f : ListFormulas(*doc_)) list.append(Dict(FormulaRecord(f)));
  return list;
}

py::object PythonProject::BestIndex() {
  auto lock = LockReleasingGil(mutex_);
  const std::vector<ProjectFormula> formulas = ListFormulas(*doc_);
  const BestFormula best = FindBestFormula(*doc_);
  // The best formula is found by matching the variant pointer. When no entry holds it, the method
  // returns None.
  for (std::size_t i = 0; i < formulas.size(); ++i)
    if (formulas[i].variant == best.variant) return py::int_(i);
  return py::none();
}

std::vector<std::size_t> PythonProject::Front(bool resultsOnly) {
  auto lock = LockReleasingGil(mutex_);
  const std::vector<ProjectFormula> all = ListFormulas(*doc_);
  if (!resultsOnly) return FormulaFront(all);
  return FormulaFront(ListFormulas(*doc_, true));
}

py::dict PythonProject::Stats() {
  auto lock = LockReleasingGil(mutex_);
  py::dict d;
  d["total"] = Dict(StatsRecord(AllRuns(*doc_)));
  d["current"] = Dict(StatsRecord(doc_->stats.currentStats));
  return d;
}

std::vector<std::string> PythonProject::Variables() {
  auto lock = LockReleasingGil(mutex_);
  return doc_->variables.Names();
}

bool PythonProject::IsTable() {
  auto lock = LockReleasingGil(mutex_);
  return doc_->goal.IsTable();
}

py::array_t<double> PythonProject::Predict(const Array& x, std::size_t index) {
  auto lock = LockReleasingGil(mutex_);
  if (x.ndim() != 2) throw py::value_error("X must be a 2-D array (rows x columns)");
  const std::size_t columns = doc_->variables.size();
  if (static_cast<std::size_t>(x.shape(1)) != columns)
    throw py::value_error(Format("X has %zd columns, but the formulas read %zu variables", x.shape(1), columns));
  // Formula throws IndexError before the output array is allocated.
  Variant& v = Formula(index);
  const std::size_t rows = static_cast<std::size_t>(x.shape(0));
  py::array_t<double> out(static_cast<py::ssize_t>(rows));
  double* result = out.mutable_data();
  // An empty input returns an empty array without compiling the formula.
  if (rows == 0) return out;
  const auto view = x.unchecked<2>();
  // A Fortran-ordered array stores each column contiguously, so column c starts at c * rows: with
  // 1000 rows, column 2 starts at offset 2000.
  const bool fortran = (x.flags() & py::array::f_style) != 0;
  // From here on, only raw buffers are used, and results go straight into out's memory.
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
  // Working in blocks keeps the scratch space at columns * 4096 doubles: 10000 rows are done in
  // blocks of 4096, 4096 and 1808.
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
    // Each block's results go to its own rows of the output.
    program.Evaluate(pointers.data(), n, result + start);
  }
  return out;
}

std::string PythonProject::Export(std::size_t index, const std::string& format) {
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
  // ExportFormula reports its failure through the error string, not through an exception.
  const std::string code = ExportFormula(formulas[index], form, doc_->variables.Names(), &error);
  if (!error.empty()) throw py::value_error(error);
  return code;
}

void PythonProject::Save(const std::filesystem::path& file) {
  const std::string path = file.string();
  auto lock = LockReleasingGil(mutex_);
  CallMessages messages;
  bool saved;
  {
    py::gil_scoped_release release;
    FileLock fileLock;
    // The save runs only when the file lock was taken, and that lock is handed to SaveProjectFile.
    saved = LockProjectFile(path, fileLock) && SaveProjectFile(path, *doc_, WriteHooks(), &fileLock);
  }
  if (!saved) {
    const std::string why = messages.Why("Error writing file " + path);
    // Setting the Python error directly raises OSError with the collected reason as its text.
    PyErr_SetString(PyExc_OSError, why.c_str());
    throw py::error_already_set();
  }
  messages.Warn();
}

std::unique_ptr<PythonProject> PythonProject::Load(const std::filesystem::path& file) {
  const std::string path = file.string();
  // The new project is not yet visible to any other thread, so its mutex is not taken.
  auto project = std::make_unique<PythonProject>();
  CallMessages messages;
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

py::bytes PythonProject::Bytes() {
  auto lock = LockReleasingGil(mutex_);
  // The whole image is written to memory, then copied into a Python bytes object once the GIL is
  // held again.
  std::ostringstream image(std::ios::binary);
  CallMessages messages;
  bool written;
  {
    py::gil_scoped_release release;
    written = WriteDocument(image, *doc_);
  }
  if (!written) throw std::runtime_error(messages.Why("the project could not be written"));
  return py::bytes(image.str());
}

std::unique_ptr<PythonProject> PythonProject::FromBytes(const py::bytes& bytes) {
  auto project = std::make_unique<PythonProject>();
  // The bytes are copied into the stream while the GIL is still held, before it is released.
  std::istringstream image(std::string(bytes), std::ios::binary);
  CallMessages messages;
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

// This does not lock: its callers already hold mutex_, and std::mutex cannot be locked twice by
// one thread.
Variant& PythonProject::Formula(std::size_t index) {
  const std::vector<ProjectFormula> formulas = ListFormulas(*doc_);
  if (index >= formulas.size()) throw py::index_error(Format("there is no formula %zu", index));
  return *formulas[index].variant;
}
