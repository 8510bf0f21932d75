/*
 * Reads and writes the application settings in the config within a ConfigGroup named "Settings".
 * These are the language number, six on/off flags and four curve colours kept as text. A key
 * missing from the config leaves the caller's value in place. The language number is the
 * exception: when its key is missing it is worked out afresh. AsksLanguage and AskLanguage decide
 * whether to let the user pick between English and Russian in that case.
 */
#include "app/SettingsStore.h"

#include <wx/choicdlg.h>
#include <wx/colour.h>
#include <wx/intl.h>

#include "app/AppConfig.h"
#include "app/ModalDialogs.h"
#include "app/NumericLocaleGuard.h"

namespace {

// Pairs a config key with the AppSettings colour it holds; the table's order is the order of
// reading and writing.
struct ColourKey {
  const char* key;
  Rgb AppSettings::*field;
};

const ColourKey kColourKeys[] = {
    {"ExpressionColour", &AppSettings::expressionColour},
    {"PointsColour", &AppSettings::pointsColour},
    {"AdditionalPointsColour", &AppSettings::additionalPointsColour},
    {"SynthesizedColour", &AppSettings::synthesizedColour},
};

// A missing or unreadable key keeps the field's earlier value.
void ReadBool(wxConfigBase& config, const char* key, bool& field) {
  bool value;
  if (config.Read(key, &value)) field = value;
}

}  // namespace

// True for the system languages listed below; for these, LoadSettings offers the language choice
// instead of taking 0 when no number is stored.
bool AsksLanguage(int lang) {
  switch (lang) {
    case wxLANGUAGE_ABKHAZIAN:
    case wxLANGUAGE_ARMENIAN:
    case wxLANGUAGE_BASHKIR:
    case wxLANGUAGE_BELARUSIAN:
    case wxLANGUAGE_ESTONIAN:
    case wxLANGUAGE_KAZAKH:
    case wxLANGUAGE_KIRGHIZ:
    case wxLANGUAGE_LATVIAN:
    case wxLANGUAGE_MOLDAVIAN:
    case wxLANGUAGE_TAJIK:
    case wxLANGUAGE_TURKMEN:
    case wxLANGUAGE_UZBEK:
    case wxLANGUAGE_UZBEK_CYRILLIC:
    case wxLANGUAGE_UZBEK_LATIN:
      return true;
    default:
      return false;
  }
}

int AskLanguage() {
  wxArrayString choices;
  choices.Add("English");
  choices.Add("Russian");
  wxSingleChoiceDialog dialog(nullptr, _("Please select language:"), kAppName, choices,
                              nullptr, wxDEFAULT_DIALOG_STYLE | wxOK | wxCENTRE);
  dialog.SetSelection(0);
  // Closing the chooser any way but OK gives 0. Otherwise item 0 becomes 1 and item 1 becomes 2,
  // the numbers the settings use for English and Russian.
  if (ShowModalDialog(dialog) != wxID_OK) return 0;
  return dialog.GetSelection() == 1 ? 2 : 1;
}

void LoadSettings(AppSettings& settings, wxConfigBase& config, int systemLanguage,
                  const std::function<int()>& askLanguage) {
  NumericLocaleGuard numbers;
  ConfigGroup group(config, "Settings");

  // -1 means no stored number. Trace: with no key, -1 becomes the asker's answer when the system
  // language is listed and an asker was passed, and 0 otherwise. A stored 5 becomes 0, and a
  // stored 1 is kept.
  long langNo = -1;
  if (!config.Read("LangNo", &langNo)) langNo = -1;
  if (langNo > 2) langNo = 0;
  if (langNo == -1) langNo = AsksLanguage(systemLanguage) && askLanguage ? askLanguage() : 0;
  settings.langNo = static_cast<int>(langNo);

  ReadBool(config, "ShowSplash", settings.showSplash);
  ReadBool(config, "LoadLast", settings.loadLast);
  ReadBool(config, "UseLastDirs", settings.useLastDirs);
  ReadBool(config, "Verbose", settings.verbose);
  ReadBool(config, "DisableFilePath", settings.disableFilePath);
  ReadBool(config, "Autosave", settings.autosave);

  for (const ColourKey& c : kColourKeys) {
    wxString text;
    if (!config.Read(c.key, &text)) continue;
    wxColour colour;
    // An empty or unparsable text leaves that colour as it was.
    if (text.empty() || !colour.Set(text)) continue;
    settings.*c.field = Rgb{colour.Red(), colour.Green(), colour.Blue()};
  }
}

void SaveSettings(const AppSettings& settings, wxConfigBase& config) {
  NumericLocaleGuard numbers;
  ConfigGroup group(config, "Settings");
  config.Write("LangNo", static_cast<long>(settings.langNo));
  config.Write("ShowSplash", settings.showSplash);
  config.Write("LoadLast", settings.loadLast);
  config.Write("UseLastDirs", settings.useLastDirs);
  config.Write("Verbose", settings.verbose);
  config.Write("DisableFilePath", settings.disableFilePath);
  config.Write("Autosave", settings.autosave);
  for (const ColourKey& c : kColourKeys)
    config.Write(c.key, wxString::FromUTF8(ColourText(settings.*c.field)));
}
