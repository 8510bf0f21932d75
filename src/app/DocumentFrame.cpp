/*
 * Implements the project-file life cycle of a frame: opening, reading, atomic writing, the save
 * questions, closing, outside-change checks on idle, dropped files and autosave. The project's
 * content belongs to the derived frame and is reached only through the pure virtual read, write,
 * reset and unsaved-state calls. The frame switches between state 1, with a project, and state 2,
 * with none, by attaching one of two pairs of menu bar and tool bar. After each read or write, the
 * file's modification time and identity are recorded as the baseline that later checks compare
 * against. The counter `busy_` keeps the idle check away while files are read or written.
 * SetDocumentBars must run before SetupDocument, which hands the document-state recent menu to the
 * history.
 */
#include "app/DocumentFrame.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include <wx/datetime.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/ModalDialogs.h"
#include "app/SettingsStore.h"
#include "app/TitleText.h"
#include "common/AtomicStreamFile.h"
#include "common/SafeOpen.h"

namespace {

/// The unsaved state that the title showed last: one for the program.
bool titleShowsModified = false;

/// Raises a counter for its lifetime.
class BusyScope {
 public:
  // Decrements in the destructor, so every early return in ReadFile, WriteFile and the checks
  // still lowers the counter. Copying is deleted because a copy would decrement it twice.
  explicit BusyScope(int& counter) : counter_(counter) { ++counter_; }
  ~BusyScope() { --counter_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& counter_;
};

// Converts to the file-name encoding, so that ::stat and the file helpers get the bytes the file
// system expects.
std::string FsPath(const wxString& path) { return std::string(path.fn_str()); }

// Missing means the path or one of its folders does not exist. Unknown is any other stat failure.
// Known means the time was stored.
enum class Stamp { Known, Missing, Unknown };

/// The file's modification time in nanoseconds.
Stamp ModificationTime(const wxString& path, long long* ns) {
  struct stat st {};
  if (::stat(FsPath(path).c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Stamp::Missing : Stamp::Unknown;
  *ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return Stamp::Known;
}

/// Hands dropped file names to the frame.
class ProjectDropTarget : public wxFileDropTarget {
 public:
  // The frame is not owned here; the window owns the drop target once it is passed to
  // SetDropTarget.
  explicit ProjectDropTarget(DocumentFrame* frame) : frame_(frame) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    return frame_->OnDropFiles(names);
  }

 private:
  DocumentFrame* frame_;
};

/// The path a file dialog chose. GTK may leave the full path empty while the
/// folder and the name are right.
wxString DialogPath(const wxFileDialog& dialog) {
  if (!dialog.GetPath().empty()) return dialog.GetPath();
  return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

}  // namespace

// The history is built with nine entries starting at wxID_FILE1, so the range wxID_FILE1 to
// wxID_FILE9 covers every recent-menu item.
DocumentFrame::DocumentFrame() {
  Bind(wxEVT_SIZE, &DocumentFrame::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &DocumentFrame::OnClose, this);
  Bind(wxEVT_MENU, &DocumentFrame::OnNew, this, wxID_NEW);
  Bind(wxEVT_MENU, &DocumentFrame::OnOpen, this, wxID_OPEN);
  Bind(wxEVT_MENU, &DocumentFrame::OnSave, this, wxID_SAVE);
  Bind(wxEVT_MENU, &DocumentFrame::OnSaveAs, this, wxID_SAVEAS);
  Bind(wxEVT_MENU, &DocumentFrame::OnHistoryFile, this, wxID_FILE1, wxID_FILE9);
  Bind(wxEVT_IDLE, &DocumentFrame::OnIdle, this);
  // The argv array ends with a null pointer, and the byte buffers live until the lambda returns,
  // so the pointers stay valid during wxExecute. An asynchronous wxExecute returns 0 when the
  // process cannot be started.
  launcher_ = [](const wxString& exe, const wxString& path) {
    const wxScopedCharBuffer exeBytes = exe.fn_str();
    const wxScopedCharBuffer pathBytes = path.fn_str();
    const char* argv[] = {exeBytes.data(), pathBytes.data(), nullptr};
    return wxExecute(argv, wxEXEC_ASYNC) != 0;
  };
}

DocumentFrame::~DocumentFrame() {
  // The toolkit deletes the attached menu bar; the other one is ours.
  if (docMenuBar_ && GetMenuBar() != docMenuBar_) delete docMenuBar_;
  if (noDocMenuBar_ && GetMenuBar() != noDocMenuBar_) delete noDocMenuBar_;
}

// Only stores the pointers; nothing is attached here. SetupDocument reads `docRecent_`, so this
// call has to come first.
void DocumentFrame::SetDocumentBars(wxMenuBar* menuBar, wxMenu* recent, wxToolBar* toolBar) {
  docMenuBar_ = menuBar;
  docRecent_ = recent;
  docToolBar_ = toolBar;
}

void DocumentFrame::SetupDocument(bool allowNoDocument, bool startWithout,
                                  const wxString& wildcard, const wxString& extension,
                                  wxMenuBar* noDocMenuBar, wxMenu* noDocRecent,
                                  wxToolBar* noDocToolBar) {
  allowNoDocument_ = allowNoDocument;
  wildcard_ = wildcard;
  extension_ = extension;
  noDocMenuBar_ = noDocMenuBar;
  noDocRecent_ = noDocRecent;
  noDocToolBar_ = noDocToolBar;
  saveOnExit_ = false;
  if (wxConfigBase* config = wxConfigBase::Get()) {
    ConfigGroup group(*config, "History");
    history_.Load(*config);
  }
  // Both recent menus are registered, so a history change shows in whichever bar is attached.
  if (docRecent_) history_.UseMenu(docRecent_);
  if (noDocRecent_) history_.UseMenu(noDocRecent_);
  history_.AddFilesToMenu();
  // A drop target is set only when there is an extension, because OnDropFiles accepts only files
  // that have it.
  if (!extension_.empty()) SetDropTarget(new ProjectDropTarget(this));
  // Nothing has been read yet, so no outside-change check may run.
  fileTimeKnown_ = false;
  if (startWithout && allowNoDocument_)
    EnterNoDocumentState();
  else
    NewUntitled();
}

void DocumentFrame::SaveHistory() {
  if (wxConfigBase* config = wxConfigBase::Get()) {
    ConfigGroup group(*config, "History");
    history_.Save(*config);
  }
}

void DocumentFrame::EnterNoDocumentState() {
  // When the no-document state is not allowed, the call does nothing and the state stays as it
  // was.
  if (!allowNoDocument_) return;
  wxWindowUpdateLocker noFlicker(this);
  if (noDocMenuBar_) SetMenuBar(noDocMenuBar_);
  if (noDocToolBar_) {
    // Both tool bars remain children of the frame; the one that is not attached is hidden.
    if (docToolBar_) docToolBar_->Hide();
    SetToolBar(noDocToolBar_);
    noDocToolBar_->Show();
  }
  ShowNoDocumentView();
  // Set before UpdateTitle, so TitleText returns the application name alone.
  documentState_ = 2;
  UpdateTitle(true);
  if (GetToolBar()) GetToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void DocumentFrame::EnterDocumentState() {
  // Bars are swapped only when leaving state 2. From state 0 or 1 only the state number changes.
  if (documentState_ == 2) {
    wxWindowUpdateLocker noFlicker(this);
    ShowDocumentView();
    if (docMenuBar_) SetMenuBar(docMenuBar_);
    if (noDocToolBar_) {
      noDocToolBar_->Hide();
      SetToolBar(docToolBar_);
      if (docToolBar_) docToolBar_->Show();
    }
  }
  documentState_ = 1;
}

void DocumentFrame::NewUntitled() {
  EnterDocumentState();
  // OpenDocument resets the counter to 0, so a fallback project after it is "Untitled1".
  // OnDropFiles lowers it first so the number is reused: counter 3 goes to 2 and back to 3, giving
  // "Untitled3" again.
  ++untitledCounter_;
  untitled_ = true;
  documentName_ = wxString::Format(_("Untitled%d"), untitledCounter_);
  ResetDocument();
  UpdateTitle(true);
}

wxString DocumentFrame::TitleText(int width) const {
  const std::string app = kAppName;
  // In state 0 or 2 the title is the application name alone.
  if (documentState_ != 1) return wxString::FromUTF8(app);
  const bool modified = IsModified();
  if (!showFilePath_)
    return wxString::FromUTF8(
        NameTitle(app, wxFileName(documentName_).GetFullName().utf8_string(), modified));
  const wxFont font = wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
  auto measure = [this, &font](const std::string& text) {
    int w = 0, h = 0;
    GetTextExtent(wxString::FromUTF8(text), &w, &h, nullptr, nullptr, &font);
    return w;
  };
  // With the path shown, PathTitle fits folder and name to `width` using the system-font
  // measurement. An untitled project shows its bare "UntitledN" as the full text.
  const TitlePath path = SplitTitlePath(documentName_.utf8_string());
  TitlePath shown = path;
  if (untitled_) shown.full = documentName_.utf8_string();
  return wxString::FromUTF8(PathTitle(app, shown, untitled_, modified, width, measure));
}

void DocumentFrame::UpdateTitle(bool force) {
  // Unsaved changes count only in state 1. `titleShowsModified` is shared by every frame of the
  // program.
  const bool modified = documentState_ == 1 && IsModified();
  if (!force && modified == titleShowsModified) return;
  SetTitle(TitleText(GetSize().x));
  titleShowsModified = modified;
}

bool DocumentFrame::OpenDocument(const wxString& name, bool fromCommandLine) {
  wxString path = name;
  bool fromHistory = false;
  if (!path.empty()) {
    wxFileName fn(path);
    // When normalizing fails, the path is used as given.
    if (fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE))
      path = fn.GetFullPath();
  } else if (history_.GetCount() > 0) {
    path = history_.GetHistoryFile(0);
    fromHistory = true;
  }
  untitledCounter_ = 0;
  // Repaints the window before a read that may take long.
  Update();
  if (!path.empty()) {
    // Both NotOpened and Failed go on to the fallback.
    if (ReadFile(path) == ReadResult::Read) return true;
    if (fromHistory) {
      // Flushes the read error first, so it appears before the question.
      wxLog::FlushActive();
      const int answer = ShowMessageBox(
          wxString::Format(_("File \"%s\" wasn't opened\nRemove the file from history?"), path),
          kAppName, wxYES_NO | wxICON_QUESTION, this);
      // Entry 0 is the one that was just tried.
      if (answer == wxYES) history_.RemoveFileFromHistory(0);
    }
  }
  if (allowNoDocument_ && fromCommandLine)
    EnterNoDocumentState();
  else
    NewUntitled();
  return false;
}

// ---------------------------------------------------------------------------
// Reading and writing.

void DocumentFrame::RecordFileTime() {
  // The time turns the idle check on or off; the identity is what Save compares before
  // overwriting.
  fileTimeKnown_ = ModificationTime(documentName_, &fileTime_) == Stamp::Known;
  fileIdentityKnown_ = FileIdentity::Of(FsPath(documentName_), fileIdentity_) == FileIdentity::State::Known;
  if (!fileTimeKnown_) wxLogWarning(_("Can't retrieve file modification time"));
}

bool DocumentFrame::FileChangedOutside() const {
  FileIdentity now;
  // When either identity is unknown, for example because the file is now gone, the file counts as
  // unchanged and Save does not ask.
  return fileIdentityKnown_ && FileIdentity::Of(FsPath(documentName_), now) == FileIdentity::State::Known &&
         now != fileIdentity_;
}

DocumentFrame::ReadResult DocumentFrame::ReadFile(const wxString& path) {
  // While this is raised, CheckOutsideChange returns at once.
  BusyScope busy(busy_);
  // Only a regular file is read: a FIFO or a device would block the window.
  InputFile file;
  if (!file.Open(FsPath(path))) {
    if (file.NotRegularFile())
      wxLogError(_("Can't open file: %s for reading (not a regular file)"), path);
    else
      wxLogSysError(_("Can't open file: %s for reading"), path);
    return ReadResult::NotOpened;
  }
  wxBusyCursor wait;
  // On failure the name and the recorded baseline stay as they were; only the content may be
  // partly replaced.
  if (!ReadDocument(file.Stream())) {
    if (ReadStopped())
      wxLogStatus(this, _("Opening %s was stopped"), path);
    else
      wxLogError(_("Error reading file: %s"), path);
    return ReadResult::Failed;
  }
  // The state switches only after a successful read.
  EnterDocumentState();
  untitled_ = false;
  documentName_ = path;
  RecordFileTime();
  history_.AddFileToHistory(path);
  UpdateTitle(true);
  return ReadResult::Read;
}

bool DocumentFrame::WriteFile(const wxString& path) {
  BusyScope busy(busy_);
  wxBusyCursor wait;
  // Taken before the writer runs, because the writer may clear the unsaved state.
  const bool wasModified = IsModified();
  if (!SaveStreamToFile(FsPath(path), [this](std::ostream& out) { return WriteDocument(out); })) {
    // The writer may have cleared the unsaved state, yet the file is old.
    if (wasModified) MarkUnsaved();
    return false;
  }
  // The baseline is recorded after the write, so this window's own write is not taken for an
  // outside change.
  history_.AddFileToHistory(path);
  documentName_ = path;
  RecordFileTime();
  untitled_ = false;
  UpdateTitle(true);
  return true;
}

// ---------------------------------------------------------------------------
// Saving and opening.

bool DocumentFrame::QuerySave(bool* cancelled, bool closing, bool vetoable) {
  // Nothing needs asking without a project or without unsaved changes.
  if (documentState_ != 1 || !IsModified()) return true;
  wxString text;
  if (closing) text = vetoable ? _("Application may be closed\n") : _("Application will be closed\n");
  text += wxString::Format(_("Save changes to %s ?"), documentName_);
  const int answer =
      ShowMessageBox(text, kAppName, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this);
  // No lets the caller go on without saving. Yes returns the result of the save. Cancel, or
  // closing the box, sets `*cancelled`.
  if (answer == wxNO) return true;
  if (answer == wxYES) return Save(cancelled);
  if (cancelled) *cancelled = true;
  return false;
}

bool DocumentFrame::Save(bool* cancelled) {
  wxString path = documentName_;
  if (untitled_) {
    // An empty path means the dialog was cancelled or the path could not be made absolute.
    path = AskSavePath();
    if (path.empty()) {
      if (cancelled) *cancelled = true;
      return false;
    }
  } else if (FileChangedOutside()) {
    // Another program wrote the file since this window read or saved it
    // (and the user kept this window's version): its work would be lost.
    BusyScope busy(busy_);
    wxMessageDialog question(this,
                             documentName_ +
                                 _("\nThe file has been changed by another program since it was opened or "
                                   "saved.\nOverwrite it?"),
                             kAppName, wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    question.SetYesNoCancelLabels(_("&Overwrite"), _("Save &As..."), _("Cancel"));
    const int answer = ShowModalDialog(question);
    // The No button carries the label "Save As...".
    if (answer == wxID_NO) {
      if (SaveAs()) return true;
      if (cancelled) *cancelled = true;
      return false;
    }
    if (answer != wxID_YES) {
      if (cancelled) *cancelled = true;
      return false;
    }
  }
  if (WriteFile(path)) return true;
  if (cancelled) *cancelled = false;  // the save failed; nothing was cancelled
  return false;
}

bool DocumentFrame::SaveAs() {
  const wxString path = AskSavePath();
  // An empty path returns false without writing and sets no cancel flag.
  return !path.empty() && WriteFile(path);
}

wxString DocumentFrame::StartFolder() const {
  wxString folder;
  // With last folders turned off, the empty folder leaves the choice to the dialog.
  if (GlobalSettings().useLastDirs)
    if (wxConfigBase* config = wxConfigBase::Get()) {
      ConfigGroup group(*config, "LastDirs");
      config->Read("LastProjectDir", &folder);
    }
  return folder;
}

wxString DocumentFrame::ChosenPath(const wxString& chosen) {
  wxFileName fn(chosen);
  if (!fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE)) {
    wxLogError(_("Can't make file path absolute: %s"), chosen);
    return wxString();
  }
  if (wxConfigBase* config = wxConfigBase::Get()) {
    ConfigGroup group(*config, "LastDirs");
    // The remembered folder includes the volume, so Windows drive letters survive.
    config->Write("LastProjectDir", fn.GetPath(wxPATH_GET_VOLUME));
  }
  return fn.GetFullPath();
}

wxString DocumentFrame::AskSavePath() {
  // An untitled project suggests "UntitledN"; a saved one suggests its file name without the
  // folder.
  const wxString file = untitled_ ? documentName_ : wxFileName(documentName_).GetFullName();
  wxFileDialog dialog(this, _("Save Project As"), StartFolder(), file, wildcard_,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (ShowModalDialog(dialog) != wxID_OK) return wxString();
  return ChosenPath(DialogPath(dialog));
}

void DocumentFrame::LeaveFailedDocument() {
  if (allowNoDocument_)
    EnterNoDocumentState();
  else
    NewUntitled();
}

void DocumentFrame::OpenPath(const wxString& path) {
  const wxString previous = documentName_;
  // Taken before the read, because a successful read replaces the name.
  const bool hadFile = documentState_ == 1 && !untitled_;
  const ReadResult result = ReadFile(path);
  // Nothing was read: the project is as it was.
  if (result != ReadResult::Failed) return;
  // Example: a.proj is open and reading b.proj fails part way, so a.proj is read again. If the
  // same path failed, or reading it again fails, LeaveFailedDocument runs.
  if (hadFile && path != previous && ReadFile(previous) == ReadResult::Read) return;
  LeaveFailedDocument();
}

void DocumentFrame::CloseDocument() {
  if (!QuerySave(nullptr, false, false)) return;
  EnterNoDocumentState();
}

// ---------------------------------------------------------------------------
// Outside changes, dropped files, autosave.

void DocumentFrame::CheckOutsideChange() {
  // There is no check while busy, without a project, for an untitled project, or when the time is
  // not known.
  if (busy_ != 0 || documentState_ != 1 || untitled_ || !fileTimeKnown_) return;
  // Never a question on top of another: the first idle time after the user
  // answered it checks again.
  if (AnyModalOpen()) return;
  // Raised so that the reload below, or another idle event during the message box, cannot start a
  // nested check. ReadFile raises the counter to 2.
  BusyScope busy(busy_);
  long long now = 0;
  const Stamp stamp = ModificationTime(documentName_, &now);
  // Stat failed for another reason; the next idle time tries again.
  if (stamp == Stamp::Unknown) return;
  if (stamp == Stamp::Known) {
    if (now == fileTime_) return;
    const wxString text = documentName_ +
                          _("\nThe file has been modified outside the application.\nReload it") +
                          (IsModified() ? _(" and discard current changes?") : wxString("?"));
    if (ShowMessageBox(text, kAppName, wxYES_NO | wxICON_QUESTION, this) == wxYES) {
      // NotOpened leaves the project as it was; only a part-way failure abandons it.
      if (ReadFile(documentName_) == ReadResult::Failed) LeaveFailedDocument();
    } else {
      // No adopts the new time, so the question comes once for each change.
      fileTime_ = now;
    }
    return;
  }
  const wxString text =
      wxString::Format(_("File %s is no more exists.\nDo you want to save file?"), documentName_);
  // Yes writes the file back. No stops the checks until the next read or write records a time
  // again.
  if (ShowMessageBox(text, kAppName, wxYES_NO | wxICON_QUESTION, this) == wxYES)
    WriteFile(documentName_);
  else
    fileTimeKnown_ = false;
}

void DocumentFrame::OnIdle(wxIdleEvent& event) {
  // Only the active window checks, so an inactive one raises no question. Skip lets other handlers
  // see the idle event.
  if (IsActive()) CheckOutsideChange();
  event.Skip();
}

bool DocumentFrame::Launch(const wxString& path) {
  const wxString exe = wxStandardPaths::Get().GetExecutablePath();
  // `launcher_` may be empty if an empty function was passed to SetLauncher.
  if (launcher_ && launcher_(exe, path)) return true;
  wxLogSysError(_("Can't execute:\n%s\n"), "\"" + exe + "\" \"" + path + "\"");
  return false;
}

// Example drop of [x.txt, a.proj, b.proj]: x.txt is skipped, the save question is asked once,
// a.proj is read here and b.proj starts a new instance. If Cancel is chosen, both projects are
// launched. If a.proj fails in either way, b.proj is tried here too.
bool DocumentFrame::OnDropFiles(const wxArrayString& names) {
  // Extensions are compared without case where file names ignore case.
  const bool ignoreCase = !wxFileName::IsCaseSensitive();
  const wxString wanted = ignoreCase ? extension_.Lower() : extension_;
  bool matched = false, openedHere = false, passOn = false, asked = false, failed = false;
  const bool hadFile = documentState_ == 1 && !untitled_;
  const wxString previous = documentName_;
  for (const wxString& name : names) {
    wxFileName fn(name);
    const wxString ext = ignoreCase ? fn.GetExt().Lower() : fn.GetExt();
    if (ext != wanted) continue;
    matched = true;
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    const wxString path = fn.GetFullPath();
    if (!openedHere && !passOn) {
      // Asked once: after a failed read the project may be half replaced and
      // must not be offered for saving.
      if (!asked) {
        asked = true;
        if (!QuerySave(nullptr, false, false)) passOn = true;
      }
      if (!passOn) {
        const ReadResult result = ReadFile(path);
        if (result == ReadResult::Read)
          openedHere = true;
        else if (result == ReadResult::Failed)
          failed = true;
        continue;
      }
    }
    Launch(path);
  }
  if (!matched) {
    wxLogWarning(_("Dropped files have unsupported extension"));
    return false;
  }
  // Recovery runs only when no file was read here and one failed part way.
  if (!openedHere && failed) {
    if (hadFile) {
      if (ReadFile(previous) != ReadResult::Read) LeaveFailedDocument();
    } else if (documentState_ == 1) {
      // The fresh project keeps the number it had.
      --untitledCounter_;
      NewUntitled();
    }
  }
  return true;
}

wxString DocumentFrame::AutosaveTarget(const wxString& name, bool saveOnExit) {
  // Example: /p/song.proj becomes /p/song-autosave.proj, or stays /p/song.proj with save-on-exit.
  if (saveOnExit) return name;
  wxFileName fn(name);
  fn.SetName(fn.GetName() + "-autosave");
  return fn.GetFullPath();
}

void DocumentFrame::Autosave() {
  // Nothing happens when autosave is off or no project is shown.
  if (!GlobalSettings().autosave || documentState_ != 1) return;
  if (untitled_) {
    SetStatusText(wxString::Format(_("Autosave will be enabled just the project saved (It will "
                                     "save your project to file with same filename with '%s' "
                                     "postfix)"),
                                   "-autosave"));
    return;
  }
  const wxString target = AutosaveTarget(documentName_, saveOnExit_);
  BusyScope busy(busy_);
  const bool wasModified = IsModified();
  const SaveOutcome outcome = SaveStreamToFileQuietly(
      FsPath(target), [this](std::ostream& out) { return WriteDocument(out); });
  if (outcome == SaveOutcome::NotOpened) {
    SetStatusText(wxString::Format(_("Can't open autosave file %s for writing"), target));
  } else if (outcome != SaveOutcome::Saved) {
    SetStatusText(wxString::Format(_("Error writing autosave file %s"), target));
  } else {
    SetStatusText(wxDateTime::Now().Format("%X") + _(" - Autosaved to file: ") + target);
  }
  // The target equals the project's name only with save-on-exit, because the suffix always changes
  // the name otherwise.
  if (target == documentName_) {
    // Our own write is no outside change.
    if (outcome == SaveOutcome::Saved) ModificationTime(documentName_, &fileTime_);
    else if (wasModified) MarkUnsaved();
  } else if (wasModified) {
    // The project file itself still lacks these changes.
    MarkUnsaved();
  }
}

// ---------------------------------------------------------------------------
// Closing.

void DocumentFrame::OnClose(wxCloseEvent& event) {
  // False when the close cannot be refused, for example when the session ends.
  const bool vetoable = event.CanVeto();
  // The system is shutting down: the settings may not get another chance.
  if (!vetoable) {
    SaveHistory();
    if (wxConfigBase* config = wxConfigBase::Get()) {
      SaveSettings(GlobalSettings(), *config);
      config->Flush();
    }
  }
  bool retry = false;
  if (saveOnExit_ && documentState_ == 1 && !untitled_) {
    // Save-on-exit writes without asking; a failure leads to the retry loop.
    retry = !WriteFile(documentName_);
  } else {
    bool cancelled = vetoable;
    if (!QuerySave(&cancelled, true, vetoable)) {
      if (vetoable) {
        // Cancelled, or the save failed: the window stays with its project.
        event.Veto();
        return;
      }
      // The close goes on anyway, so the user is offered a save elsewhere.
      retry = true;
    }
  }
  while (retry) {
    const int answer = ShowMessageBox(
        _("Application will be closed.\nDo you want to Retry Saving to other location?"),
        _("Application closes"), wxYES_NO | wxICON_EXCLAMATION, this);
    // No, or a successful Save As, ends the loop; a cancelled or failed Save As asks again.
    if (answer != wxYES || SaveAs()) retry = false;
  }
  SaveHistory();
  Hide();
  ShowNoDocumentView();
  // After this, QuerySave returns true at once and CheckOutsideChange returns early, for anything
  // that runs before destruction.
  documentState_ = 2;
  Destroy();
}

void DocumentFrame::OnSize(wxSizeEvent& event) {
  // In state 0, before SetupDocument, the title is left alone; otherwise it is fitted again to the
  // new width.
  if (documentState_ != 0) UpdateTitle(true);
  event.Skip();
}

void DocumentFrame::OnNew(wxCommandEvent&) {
  if (QuerySave(nullptr, false, false)) NewUntitled();
}

void DocumentFrame::OnOpen(wxCommandEvent&) {
  if (!QuerySave(nullptr, false, false)) return;
  const wxString file = untitled_ ? wxString() : wxFileName(documentName_).GetFullName();
  wxFileDialog dialog(this, _("Open Project"), StartFolder(), file, wildcard_,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (ShowModalDialog(dialog) != wxID_OK) return;
  const wxString path = ChosenPath(DialogPath(dialog));
  if (!path.empty()) OpenPath(path);
}

void DocumentFrame::OnSave(wxCommandEvent&) {
  // A file changed by another program is never overwritten without a word.
  CheckOutsideChange();
  if (documentState_ != 1) return;
  if (Save(nullptr)) UpdateTitle(true);
}

void DocumentFrame::OnSaveAs(wxCommandEvent&) { SaveAs(); }

void DocumentFrame::OnHistoryFile(wxCommandEvent& event) {
  // The offset gives the history index; for example, wxID_FILE3 gives index 2.
  const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
  // The history may hold fewer entries than there are ids.
  if (index >= history_.GetCount()) return;
  const wxString path = history_.GetHistoryFile(index);
  if (QuerySave(nullptr, false, false)) OpenPath(path);
}

