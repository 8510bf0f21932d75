#pragma once
// A frame that shows one project at a time.

#include <functional>
#include <iosfwd>

#include <wx/filehistory.h>
#include <wx/frame.h>

#include "common/FileIdentity.h"

class wxMenu;
class wxMenuBar;
class wxToolBar;

/// The frame knows about one project file at a time: the file commands and
/// history, the window title and the two user-interface states, document
/// (`documentState` 1: the full menu bar and tool bar, the project's view) and
/// no document (2: the reduced bars, no view). The project's own content is
/// the derived frame's, reached through the pure virtual operations.
class DocumentFrame : public wxFrame {
 public:
  DocumentFrame();
  ~DocumentFrame() override;

  /// Opens the project `name` (a new untitled one when it is empty and the
  /// history is empty, else the most recent history entry). On failure the
  /// frame shows no document when allowed and `fromCommandLine`, otherwise a
  /// new untitled project, and false is returned.
  virtual bool OpenDocument(const wxString& name, bool fromCommandLine);
  /// Puts the project's content back to that of a new project.
  virtual void ResetDocument() = 0;
  /// Reads or writes the project's content; false after reporting a failure.
  virtual bool ReadDocument(std::istream& in) = 0;
  /// Whether the last ReadDocument that failed was stopped by the user (who
  /// needs no error message then).
  virtual bool ReadStopped() const { return false; }
  virtual bool WriteDocument(std::ostream& out) = 0;
  /// Hides the project's view when no project is shown.
  virtual void ShowNoDocumentView() {}
  /// Shows the project's view again.
  virtual void ShowDocumentView() {}
  /// True while the project has unsaved changes.
  virtual bool IsModified() const = 0;
  /// A save ran the writer (which cleared the unsaved state) but the project
  /// file does not hold its content: show the project as unsaved again.
  virtual void MarkUnsaved() {}

  /// Attaches the reduced bars, hides the view, titles the window with the
  /// application name alone. Only when the no-document state is allowed.
  void EnterNoDocumentState();
  /// Attaches the full bars and shows the view again; a project is shown.
  void EnterDocumentState();
  /// A new untitled project, "Untitled%d" with the next number.
  void NewUntitled();

  /// Asks whether to save the unsaved changes (Yes, No, Cancel). True when
  /// the caller may go on: nothing to save, No, or Yes and saved. Cancel sets
  /// `*cancelled`; a failed save clears it. `closing` and `vetoable` choose
  /// the first line of the question.
  bool QuerySave(bool* cancelled, bool closing, bool vetoable);
  /// Saves to the project's file; an untitled project asks for a path first
  /// (cancelling sets `*cancelled`). A failed save clears `*cancelled`.
  bool Save(bool* cancelled);
  /// Asks for a path and saves there.
  bool SaveAs();
  /// Opens `path`. When reading fails after it replaced part of the project,
  /// the previous project file is read again, else the frame shows no project
  /// (or a new untitled one when that is not allowed). A file that cannot be
  /// opened at all leaves the project as it was.
  void OpenPath(const wxString& path);
  /// Close Project: asks to save unsaved changes first; Cancel keeps the project.
  void CloseDocument();
  /// The outside-change check: when the project's file has changed since it
  /// was last read or written, asks to reload it (No: not again until the
  /// next change); when it is gone, asks to save it (No: no more checks until
  /// the next read or write). Does nothing while a file is read or written
  /// or while a modal dialog or message box is open (the idle time after it
  /// closed checks).
  void CheckOutsideChange();
  /// Files dropped on the window: the first project file opens here, the
  /// others in new instances of the program. False when none has the
  /// project extension.
  bool OnDropFiles(const wxArrayString& names);
  /// Saves the project to its autosave file (called by the run's timer):
  /// "-autosave" added to the file name, or the project's own file with
  /// save-on-exit. An untitled project is not autosaved; the status bar says
  /// that autosave starts with its first save. The project file itself stays
  /// behind, so an unsaved project stays unsaved.
  void Autosave();
  /// The autosave file of the project `name`.
  static wxString AutosaveTarget(const wxString& name, bool saveOnExit);

  /// Writes the project to `path` atomically and makes it the project's
  /// file; false after reporting a failure (the old file is left as it was).
  bool WriteFile(const wxString& path);
  /// How reading a project file ended.
  enum class ReadResult {
    Read,
    NotOpened,  ///< the file could not be opened: the project is unchanged
    Failed      ///< reading failed part way: the project may be partly replaced
  };
  /// Reads the project file `path` and makes it the project's file.
  ReadResult ReadFile(const wxString& path);

  /// Starts a new instance of the program on `path`; false when it cannot be
  /// started. Tests replace it.
  using Launcher = std::function<bool(const wxString& exe, const wxString& path)>;
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  /// The modification time of the project file is known (checks run).
  bool FileTimeKnown() const { return fileTimeKnown_; }

  /// Sets the window title from the state, the project's name and its unsaved
  /// state. Without `force` nothing happens unless the unsaved state changed
  /// since the title last showed it.
  void UpdateTitle(bool force);
  /// The title text for a frame `width` pixels wide (UpdateTitle's text).
  wxString TitleText(int width) const;

  int DocumentState() const { return documentState_; }
  const wxString& DocumentName() const { return documentName_; }
  bool IsUntitled() const { return untitled_; }
  bool ShowFilePath() const { return showFilePath_; }
  void SetShowFilePath(bool on) { showFilePath_ = on; }
  void SetSaveOnExit(bool on) { saveOnExit_ = on; }
  bool SaveOnExit() const { return saveOnExit_; }
  wxFileHistory& FileHistory() { return history_; }
  wxMenuBar* DocumentMenuBar() const { return docMenuBar_; }
  wxMenuBar* NoDocumentMenuBar() const { return noDocMenuBar_; }
  wxToolBar* DocumentToolBar() const { return docToolBar_; }
  wxToolBar* NoDocumentToolBar() const { return noDocToolBar_; }

 protected:
  /// Stores the document settings, loads the file history into both recent
  /// menus and starts with a new untitled project (or with none when
  /// `startWithout` and `allowNoDocument`).
  void SetupDocument(bool allowNoDocument, bool startWithout, const wxString& wildcard,
                     const wxString& extension, wxMenuBar* noDocMenuBar, wxMenu* noDocRecent,
                     wxToolBar* noDocToolBar);
  /// The bars of the document state, built by the derived frame.
  void SetDocumentBars(wxMenuBar* menuBar, wxMenu* recent, wxToolBar* toolBar);
  /// Saves the file history to the settings store.
  void SaveHistory();
  /// The close handling: asks to save (or saves without asking with
  /// save-on-exit), vetoes when the user cancels, offers to save elsewhere
  /// when saving fails and the close cannot be refused; then saves the
  /// history, hides the window, resets the project and destroys the frame.
  void OnClose(wxCloseEvent& event);

 private:
  void OnSize(wxSizeEvent& event);
  void OnNew(wxCommandEvent& event);
  void OnOpen(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnHistoryFile(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);

  /// The Save As dialog; the chosen absolute path, or empty.
  wxString AskSavePath();
  /// Makes a chosen path absolute and remembers its folder; empty (after
  /// reporting) when it cannot be made absolute.
  wxString ChosenPath(const wxString& path);
  /// The folder the project dialogs start in.
  wxString StartFolder() const;
  /// Records the modification time of the project file (unknown, with a
  /// warning, when it cannot be had).
  void RecordFileTime();
  /// Whether the project's file is no longer the one this window last read or
  /// wrote (it exists and another program changed or replaced it).
  bool FileChangedOutside() const;
  /// After a failed reload: no project when allowed, else a new one.
  void LeaveFailedDocument();
  bool Launch(const wxString& path);

  int documentState_ = 0;
  wxString documentName_;
  bool untitled_ = false;
  int untitledCounter_ = 0;
  bool showFilePath_ = true;
  bool allowNoDocument_ = false;
  bool saveOnExit_ = false;
  wxString wildcard_;
  wxString extension_;
  wxFileHistory history_{9, wxID_FILE1};
  /// Raised while a file is read or written or the outside-change check runs.
  int busy_ = 0;
  bool fileTimeKnown_ = false;
  long long fileTime_ = 0;  ///< nanoseconds since the epoch
  /// The file as this window last read or wrote it: a save over a file that
  /// differs from it (another program wrote it, and the user chose not to
  /// reload) asks first.
  FileIdentity fileIdentity_;
  bool fileIdentityKnown_ = false;
  Launcher launcher_;
  wxMenuBar* docMenuBar_ = nullptr;
  wxMenu* docRecent_ = nullptr;
  wxToolBar* docToolBar_ = nullptr;
  wxMenuBar* noDocMenuBar_ = nullptr;
  wxMenu* noDocRecent_ = nullptr;
  wxToolBar* noDocToolBar_ = nullptr;
};
