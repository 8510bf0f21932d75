// formulon-cli export: a formula of a project in a form other programs read.

#include <cstdio>
#include <iostream>

#include "cli/CliOutput.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"
#include "expr/FormulaExport.h"

namespace {

// A CSV field: quoted, inner quotes doubled (formulas in a regional format
// with "," as decimal separator hold commas).
std::string CsvField(const std::string& text) {
  // Every field is quoted and every inner quote doubled, so a"b becomes "a""b".
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The results, then the pending variants with "pending" as their period and
// no id.
std::string Csv(Document& doc, bool resultsOnly) {
  // Writes one header line, then one line per formula from ListFormulas. A result starts
  // "7,current" or "7,previous", and a pending variant starts ",pending" with an empty id. The
  // size is 0 for an empty variant.
  std::string out = "id,period,fitness,allScore,size,text\n";
  for (const ProjectFormula& f : ListFormulas(doc, resultsOnly)) {
    Variant& v = *f.variant;
    const std::string idPeriod = f.entry ? std::to_string(f.entry->id) + (f.entry->currentPeriod ? ",current" : ",previous")
                                         : std::string(",pending");
    out += idPeriod + "," + ExactNumber(v.GetFitness()) + "," + ExactNumber(v.GetAllScore()) + "," +
           std::to_string(v.Empty() ? 0 : v.ElementCount()) + "," + CsvField(v.Text()) + "\n";
  }
  return out;
}

// Checks the option combinations before loading the project. Without --format, index 0 selects
// text.
int RunExport(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  const std::vector<std::string> formats{"text", "python", "c", "latex", "csv"};
  int formatIndex = 0;
  if (args.Has("--format") && !ChoiceOption(args, "--format", formats, formatIndex, json)) return kExitUsage;
  const std::string format = formats[static_cast<size_t>(formatIndex)];
  if (args.Has("--id") && (args.Has("--best") || args.Has("--results-only")))
    return UsageError("--id names one result; it takes neither --best nor --results-only", json);
  if (format == "csv" && (args.Has("--id") || args.Has("--best")))
    return UsageError("--format csv lists every formula; it takes neither --id nor --best", json);
  long long id = 0;
  // The id range stops at 4294967295, the largest value the later cast to std::uint32_t keeps
  // unchanged.
  if (args.Has("--id") && !WholeOption(args, "--id", 0, 4294967295ll, id, json)) return kExitUsage;

  const std::string path = args.Positional()[0];
  Document doc;
  if (!LoadProjectOrReport(path, doc, json)) return kExitFailure;

  if (format == "csv") {
    const std::string csv = Csv(doc, args.Has("--results-only"));
    if (json)
      PrintJson({{"format", format}, {"code", csv}});
    else
      std::cout << csv;
    return kExitOk;
  }

  BestFormula chosen;
  if (args.Has("--id")) {
    // Scans every result without stopping at the first match, so if ids repeat, the last matching
    // entry is chosen.
    for (ResultEntry* e = doc.results.Head(); e; e = e->next)
      if (e->id == static_cast<std::uint32_t>(id)) {
        chosen.variant = e->variant.get();
        chosen.entry = e;
      }
    if (!chosen.variant) {
      ReportFailure(Format("%s has no result #%lld", path.c_str(), id), json);
      return kExitFailure;
    }
  } else {
    const bool resultsOnly = args.Has("--results-only");
    chosen = FindBestFormula(doc, resultsOnly);
    if (!chosen.variant) {
      ReportFailure(resultsOnly ? Format("%s holds no result yet", path.c_str())
                                : Format("%s holds no formula yet: no result and no pending variant", path.c_str()),
                    json);
      return kExitFailure;
    }
  }
  // The formula's variables by their names; a name the language cannot take is refused.
  const FormulaForm forms[] = {FormulaForm::kText, FormulaForm::kPython, FormulaForm::kC, FormulaForm::kLatex};
  std::string error;
  // forms follows the first four entries of formats. csv, at index 4, returned earlier, so the
  // index stays inside forms. ExportFormula fills error when the chosen language refuses a
  // variable's name.
  const std::string code =
      ExportFormula(chosen, forms[static_cast<size_t>(formatIndex)], doc.variables.Names(), &error);
  if (!error.empty()) {
    ReportFailure(error, json);
    return kExitFailure;
  }
  if (json) {
    nlohmann::json j = BestJson(chosen);
    j["format"] = format;
    j["code"] = code;
    PrintJson(j);
  } else {
    std::cout << code;
  }
  return kExitOk;
}

}  // namespace

std::vector<Verb> ExportVerbs() {
  return {{"export", "FILE.flx [--id N | --best] [--results-only] [--format text|python|c|latex|csv]",
           "write a formula of the project as text, Python with NumPy, C or LaTeX: the best one, a result or a "
           "pending variant, unless --id names a result; or with csv the results and the pending variants, one a "
           "row; --results-only leaves the pending variants out",
           {{"--id", true, "N"}, {"--best", false}, {"--results-only", false},
            {"--format", true, "text|python|c|latex|csv"}},
           RunExport}};
}
