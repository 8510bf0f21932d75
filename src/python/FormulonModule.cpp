// formulon._formulon: the core of Formulon Zizi for Python (pybind11): the
// class Project (PythonProject.h) and a few constants and functions. The
// estimator FormulonRegressor is written in Python on top of it
// (python/formulon).
//
// Threads, signals and locks: PythonProject.h and SignalCheck.h; the core's
// messages as exceptions and warnings: CoreMessages.h.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "common/Version.h"
#include "goal/PointsReader.h"
#include "python/CoreMessages.h"
#include "python/PythonProject.h"
#include "synthesis/SynthesisParams.h"

namespace py = pybind11;

// The module's init function runs once on import. It installs the reporter, creates the warning
// class, then defines the constants, the functions and the Project class.
PYBIND11_MODULE(_formulon, m) {
  m.doc() = "The core of Formulon Zizi: goals, searches, formulas and project files (see formulon.FormulonRegressor).";
  // The reporter is installed first, so that what the core logs during any later call reaches
  // ModuleReporter, where CallMessages collects it.
  SetReporter(&ModuleReporter::Instance());
  // This is a reference to the static slot, so the assignment below fills the very slot that Warn
  // passes to PyErr_WarnEx.
  PyObject*& warning = CallMessages::WarningClass();
  // Creates a new class derived from RuntimeWarning, whose dotted name gives its module and class
  // name as Python displays them. It returns a new reference, or null with a Python error set.
  warning = PyErr_NewExceptionWithDoc("formulon.FormulonWarning",
                                      "What the search core of Formulon Zizi reports while it works.",
                                      PyExc_RuntimeWarning, nullptr);
  // error_already_set carries the pending Python error out of the init function, so the import
  // fails with that error.
  if (!warning) throw py::error_already_set();
  // py::handle does not take ownership; the module attribute adds its own reference, while the
  // static slot keeps the reference from creation.
  m.attr("FormulonWarning") = py::handle(warning);
  m.attr("__version__") = ProgramVersion();
  // The limits are exposed as plain integers, so Python code can check its arguments against them.
  m.attr("MAX_VARIABLES") = VariableTable::kMaxVariables;
  m.attr("MAX_THREADS") = SynthesisParams::kMaxThreads;
  // Each entry is a tuple of two constants, low then high; the low entry for places is
  // kNoRounding.
  m.attr("LIMITS") = py::dict(
      py::arg("threads") = py::make_tuple(SynthesisParams::kMinThreads, SynthesisParams::kMaxThreads),
      py::arg("places") = py::make_tuple(SynthesisParams::kNoRounding, SynthesisParams::kMaxPlaces),
      py::arg("population") = py::make_tuple(SynthesisParams::kMinPopulation, SynthesisParams::kMaxPopulation),
      py::arg("max_elements") = py::make_tuple(SynthesisParams::kMinElements, SynthesisParams::kMaxElements));
  // Wrapping the call in a lambda makes it a function evaluated at each call rather than a value
  // fixed at import.
  m.def("processor_limit", [] { return SynthesisParams::ProcessorLimit(); },
        "Most workers a search starts on this computer: its processors, at most 8.");
  // PointsReader::TableNames is bound directly; the pybind11 stl header converts between a Python
  // list of str and std::vector<std::string>.
  m.def("clean_names", &PointsReader::TableNames, py::arg("names"),
        "Variable names for columns named so, as the command line makes them from a file's header: what is not a\n"
        "letter, digit or _ becomes _, a leading digit gets _ before it, a long name is cut, a function name gets\n"
        "_ after it, an empty name is x1, x2 ... by its place, and a repeated name gets _2, _3 ...");

  // Optional arguments default to None or to empty values. Pickling uses the same bytes as
  // to_bytes and from_bytes, so a pickled project travels in its file format, and it is rebuilt
  // through FromBytes.
  py::class_<PythonProject>(m, "Project",
                      "A project of Formulon Zizi: the goal, the parameters, the results, the pending variants and\n"
                      "the statistics, as a .flx file holds them.")
      .def(py::init<>())
      .def("set_goal", &PythonProject::SetGoal, py::arg("X"), py::arg("y"),
           py::arg("names") = std::vector<std::string>(), py::arg("y_name") = std::string(),
           py::arg("keep_formulas") = false,
           "Makes the goal y = f(columns of X): one column gives a goal of points (x, y), one for each distinct x\n"
           "(the first of a repeated x), two to MAX_VARIABLES columns a table named after `names` (clean_names).\n"
           "Clears the formulas and statistics, unless keep_formulas keeps them to be judged anew against the\n"
           "new goal (resuming). Returns the number of rows dropped for repeating an x.")
      .def("params", &PythonProject::Params, "The parameters, as `formulon-cli dump --json` lists them.")
      .def("set_params", &PythonProject::SetParams,
           "Sets parameters by name: threads, restart_seconds, restart_trials, rangecheck, places (None: off),\n"
           "cancel_constants, weight, kind ('relative', 'exponential'), priority ('low', 'normal'), method\n"
           "('classic', 'evolution'), population, fit_constants, max_elements. Formulas are judged anew.")
      .def("search", &PythonProject::Search, py::arg("seconds") = py::none(), py::arg("trials") = 0,
           py::arg("seed") = py::none(), py::arg("verbose") = 0,
           "Searches until `seconds` have passed, every worker has run `trials` trials, or a signal handler\n"
           "raises (Ctrl+C): the run is then stopped, its formulas kept, and the exception raised. Returns\n"
           "{'end': 'seconds'|'trials'|'interrupted', 'seconds', 'processorSeconds', 'evaluations',\n"
           "'computedEvaluations', 'current', 'total'}, also kept as last_run.")
      .def_property_readonly("last_run", &PythonProject::LastRun, "What the last search returned, or None.")
      .def("formulas", &PythonProject::Formulas,
           "The results, then the pending variants, as `formulon-cli search --json` writes them, each with\n"
           "'pending'.")
      .def("best_index", &PythonProject::BestIndex, "Index of the formula of the highest fitness, or None.")
      .def("front", &PythonProject::Front, py::arg("results_only") = false,
           "Indices of the accuracy-size front (as `formulon-cli front`), smallest formula first.")
      .def("stats", &PythonProject::Stats, "{'total', 'current'}: the statistics of all runs and of the current period.")
      .def_property_readonly("variables", &PythonProject::Variables, "The names of the variables, in column order.")
      .def_property_readonly("is_table", &PythonProject::IsTable, "Whether the goal is a table of several inputs.")
      .def("predict", &PythonProject::Predict, py::arg("X"), py::arg("index"),
           "The values of formula `index` at the rows of X (one column per variable).")
      .def("export", &PythonProject::Export, py::arg("index"), py::arg("format") = "python",
           "Formula `index` as 'text', 'python', 'c' or 'latex', as `formulon-cli export` writes it.")
      .def("save", &PythonProject::Save, py::arg("path"),
           "Saves the project as a .flx file, atomically (never half-written), holding the file's lock.")
      .def_static("load", &PythonProject::Load, py::arg("path"), "Reads a .flx project (its formulas are judged anew).")
      .def("to_bytes", &PythonProject::Bytes, "The project as the bytes of its file.")
      .def_static("from_bytes", &PythonProject::FromBytes, py::arg("data"), "A project from the bytes of its file.")
      .def(py::pickle([](PythonProject& p) { return p.Bytes(); },
                      [](const py::bytes& data) { return PythonProject::FromBytes(data); }));
}
