/*
 * Runs the wxWidgets application. Start installs the log target and reporter, loads settings and
 * sets up locales. It then lets wxApp::OnInit parse the command line through OnInitCmdLine and
 * OnCmdLineParsed, which only set member flags that Start acts on afterwards: register or
 * unregister the file type and quit, or show the main frame, open a file and possibly start
 * synthesis. AnswerWithoutDisplay handles --version, and --help without a display, before the
 * toolkit starts. Exceptions from init, the event loop, handlers and exit are logged as errors
 * instead of propagating.
 */
#include "app/Application.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>

#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/FileTypeRegistration.h"
#include "app/Images.h"
#include "app/Locales.h"
#include "app/MainFrame.h"
#include "app/ModalDialogs.h"
#include "app/SettingsStore.h"
#include "app/WxReporter.h"
#include "common/Version.h"

namespace {

std::string CurrentLocaleName() {
  // Querying with nullptr reads the numeric locale's name without changing it; "C" is returned if
  // no name comes back.
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  return name ? name : "C";
}

/// Runs pending work: one yield, then idle events until nobody asks for more.
void LetPendingWorkRun(wxWindow* window, bool repeatIdle) {
  wxYield();
  if (repeatIdle) {
    // ProcessIdle returns true while some handler asks for more idle events, so this loop runs
    // until none does.
    while (wxTheApp->ProcessIdle()) {
    }
  } else {
    wxTheApp->ProcessIdle();
  }
  // Repaints the window's invalid areas now rather than at the next paint event.
  window->Update();
}

}  // namespace

Application::Application() { SetAppName(kAppName); }

Application::~Application() {
  // Clears the global reporter before the reporter_ member is destroyed, so later logging cannot
  // reach a freed object.
  if (reporter_) SetReporter(nullptr);
}

bool Application::OnInit() {
  try {
    return Start();
  } catch (const std::exception& e) {
    wxLogError("%s", wxString::FromUTF8(e.what()));
    return false;
  }
}

bool Application::Start() {
  // The error and warning boxes count as open modals, as the program's own do.
  delete wxLog::SetActiveTarget(new ModalLogGui);
  reporter_ = std::make_unique<WxReporter>();
  SetReporter(reporter_.get());

  InstallAppConfig();
  AppSettings& settings = GlobalSettings();
  // Defaults come first so that keys absent from the stored configuration keep them.
  settings.SetDefaults();
  LoadSettings(settings, *wxConfigBase::Get(), wxLocale::GetSystemLanguage());
  wxLog::SetVerbose(settings.verbose);

  // Must precede wxApp::OnInit, whose command-line descriptions go through _() and so need the
  // chosen language; it also needs langNo, loaded just above.
  SetUpLocales();

  if (!wxApp::OnInit()) return false;  // parses the command line
  if (registerFileType_ || unregisterFileType_) {
    RegisterFileTypeFromCommandLine(registerFileType_);
    // Returning false ends the program without entering the event loop.
    return false;
  }

  wxImage::AddHandler(new wxXPMHandler);
  wxImage::AddHandler(new wxPNGHandler);
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxGIFHandler);

  frame_ = new MainFrame(nullptr, ID_MAIN_FRAME, _("Formulon"), wxDefaultPosition,
                         wxSize(400, 300), wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);
  SetTopWindow(frame_);
  if (startMinimized_) {
    frame_->Show();
    frame_->Hide();
    frame_->Iconize(true);
    frame_->Show();
  } else {
    frame_->Show();
  }
  LetPendingWorkRun(frame_, true);
  if (saveOnExit_) frame_->SetSaveOnExit(true);

  if (!fileName_.empty()) {
    // A project that cannot be opened leaves the user in the window, told
    // why, with no project; nothing is started.
    if (frame_->OpenDocument(fileName_, true) && startSynthesis_) {
      // One idle pass, then ID_START goes through the frame's own handler as if the menu item had
      // been chosen.
      LetPendingWorkRun(frame_, false);
      wxCommandEvent start(wxEVT_MENU, ID_START);
      frame_->GetEventHandler()->ProcessEvent(start);
      LetPendingWorkRun(frame_, true);
    }
  } else if (settings.loadLast) {
    frame_->OpenDocument(wxEmptyString, false);
  }
  if (wxToolBar* bar = frame_->GetToolBar()) bar->Refresh(false);
  return true;
}

void Application::SetUpLocales() {
  {
    wxLocale system;
    system.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    // The system default locale is active only inside this block; its numeric locale name is
    // recorded before the wxLocale is destroyed.
    Locales::RegionalName() = CurrentLocaleName();
  }
  const int language =
      Locales::ChooseUiLanguage(GlobalSettings().langNo, wxLocale::GetSystemLanguage());
  locale_ = std::make_unique<wxLocale>();
  locale_->Init(language, wxLOCALE_LOAD_DEFAULT);
  Locales::LoadCatalogs(*locale_,
                        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
  Locales::UiName() = CurrentLocaleName();
  Locales::ApplyRegionalNumbers();
}

void Application::OnInitCmdLine(wxCmdLineParser& parser) {
  wxApp::OnInitCmdLine(parser);
  DescribeCommandLine(parser);
}

void Application::DescribeCommandLine(wxCmdLineParser& parser) {
  parser.AddParam(_("open project file"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
  parser.AddSwitch("s", "start", _("start synthesis on opened file"));
  parser.AddSwitch("m", "minimized", _("start minimized"));
  parser.AddSwitch("e", "saveonexit",
                   _("Save without prompt on exit (if file is opened or saved). This option "
                     "changes autosave action. With it the autosave is performed to an opened "
                     "project file."));
  parser.AddSwitch("r", "regfiletype", _("register 'flx' file type and exit"));
  parser.AddSwitch("u", "unregfiletype", _("unregister 'flx' file type and exit"));
  parser.AddSwitch("", "version", _("show the version and exit (with --verbose also the build and libraries)"));
}

bool Application::AnswerWithoutDisplay(int argc, char** argv, int& status) {
  bool help = false, version = false, verbose = false;
  // Scans raw arguments before the toolkit exists; "--" ends the scan, so later words are not
  // taken as switches.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    help = help || arg == "-h" || arg == "--help";
    version = version || arg == "--version";
    verbose = verbose || arg == "--verbose";
  }
  // --version wins over --help and answers even when a display is available.
  if (version) {
    std::printf("formulon-zizi (%s) %s\n", kAppName, ProgramVersion());
    if (verbose) {
      const wxVersionInfo wx = wxGetLibraryVersionInfo();
      std::printf("built %s with %s, wxWidgets %d.%d.%d (running %s)\n", BuildDate(), BuildTools().c_str(),
                  wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER, wx.GetVersionString().utf8_str().data());
    }
    status = 0;
    return true;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Help is answered here only when neither DISPLAY nor WAYLAND_DISPLAY is set to a non-empty
  // value; with DISPLAY=":0", "-h" returns false and wxApp shows its own help.
  if (!help || (display && *display) || (wayland && *wayland)) return false;
  // The toolkit's own help, as it would show it, without starting the toolkit.
  wxCmdLineParser parser(argc, argv);
  parser.AddSwitch("h", "help", "show this help message", wxCMD_LINE_OPTION_HELP);
  parser.AddSwitch("", "verbose", "generate verbose log messages");
  DescribeCommandLine(parser);
  std::fputs(parser.GetUsageString().utf8_str().data(), stdout);
  status = 255;
  return true;
}

bool Application::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (!wxApp::OnCmdLineParsed(parser)) return false;
  // -r is checked before -u, so with both, only registration happens; either one skips the file
  // and the remaining switches.
  if (parser.Found("r")) {
    registerFileType_ = true;
    return true;
  }
  if (parser.Found("u")) {
    unregisterFileType_ = true;
    return true;
  }
  if (parser.GetParamCount() > 0) fileName_ = parser.GetParam(0);
  startSynthesis_ = parser.Found("s");
  // -s needs a file: usage is printed and parsing fails, which stops the program.
  if (startSynthesis_ && fileName_.empty()) {
    wxMessageOutput::Get()->Printf("%s\n", _("filename must be specified with start"));
    parser.Usage();
    return false;
  }
  startMinimized_ = parser.Found("m");
  saveOnExit_ = parser.Found("e");
  return true;
}

void Application::RegisterFileTypeFromCommandLine(bool reg) {
  const FileTypePlaces places = FileTypePlaces::FromEnvironment(
      wxStandardPaths::Get().GetExecutablePath().utf8_string(), ProjectFileIconXpm(), AppIconSvg());
  // The callback asks the user, by message box, whether to take over an extension registered to
  // another executable; only a yes answer allows it.
  RegisterFileType(reg, false, places, [] {
    return ShowMessageBox(_("Extension 'flx' is registered to other application executable.\n"
                            "Register 'flx' file type to this 'Formulon Zizi' application?"),
                          kAppName, wxYES_NO | wxICON_QUESTION) == wxYES;
  });
}

int Application::OnRun() {
  try {
    return wxApp::OnRun();
  } catch (const std::exception& e) {
    wxLogError("%s", wxString::FromUTF8(e.what()));
    return -1;
  }
}

int Application::OnExit() {
  try {
    // Get(false) does not create a configuration, so settings are saved only if one already
    // exists.
    if (wxConfigBase* config = wxConfigBase::Get(false)) SaveSettings(GlobalSettings(), *config);
    return wxApp::OnExit();
  } catch (const std::exception& e) {
    wxLogError("%s", wxString::FromUTF8(e.what()));
    return -1;
  }
}

void Application::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                                   wxEvent& event) const {
  try {
    wxApp::CallEventHandler(handler, functor, event);
  } catch (const std::exception& e) {
    wxLogError("%s", wxString::FromUTF8(e.what()));
    // After logging, the top window is closed with force, so its close handlers cannot veto it.
    if (wxWindow* top = GetTopWindow()) top->Close(true);
  }
}
