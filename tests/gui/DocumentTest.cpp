// The project's life in the window: new, open, save, the save question,
// outside changes, dropped files, autosave and closing.

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "GuiTest.h"
#include "common/FileLock.h"
#include "app/AppConfig.h"
#include "app/AppSettings.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModalDialogs.h"
#include "app/ParamsDialog.h"
#include "document/ProjectFile.h"
#include "expr/Compiler.h"
#include "support/FileFaults.h"

namespace {

std::string TempDir() {
  char pattern[] = "/tmp/doctest-XXXXXX";
  return mkdtemp(pattern);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

/// Moves the file's modification time, as another program's write does.
void Touch(const std::string& path, int secondsAgo) {
  timeval times[2];
  gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= secondsAgo;
  times[1] = times[0];
  utimes(path.c_str(), times);
}

/// Expects a dialog of type `Dialog`; while it shows, `meanwhile` runs (what
/// happens before the user answers), then `answer` closes it.
template <class Dialog>
class Meanwhile : public wxExpectModalBase<Dialog, Meanwhile<Dialog>> {
 public:
  Meanwhile(std::function<void()> meanwhile, int answer) : meanwhile_(std::move(meanwhile)), answer_(answer) {}

 protected:
  int OnInvoked(Dialog*) const override {
    meanwhile_();
    return answer_;
  }

 private:
  std::function<void()> meanwhile_;
  int answer_;
};

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalSettings().SetDefaults();
    dir = TempDir();
    frame = new MainFrame(nullptr, ID_MAIN_FRAME, "Formulon");
    ref = frame;
    frame->Show();
    Pump();
  }
  void TearDown() override {
    if (ref) ref->Destroy();
    Pump(10);
    wxConfigBase::Get()->DeleteAll();
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
  }
  /// A project file written by the window; the frame shows it afterwards.
  std::string SavedProject(const std::string& name) {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(frame->WriteFile(wxString::FromUTF8(path)));
    return path;
  }
  std::string Status() { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); }

  std::string dir;
  MainFrame* frame = nullptr;
  wxWeakRef<MainFrame> ref;
};

}  // namespace

TEST_F(DocumentTest, EachNewProjectTakesTheNextUntitledNumber) {
  Command(wxID_NEW);
  Command(wxID_NEW);
  EXPECT_EQ(frame->DocumentName(), "Untitled3");
  EXPECT_EQ(frame->GetTitle(), "Formulon Zizi - [Untitled3]");
  // A modified project is offered for saving first; Cancel keeps it.
  frame->MarkUnsaved();
  std::string text;
  wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(&text, nullptr, wxID_CANCEL));
  EXPECT_EQ(text, "Save changes to Untitled3 ?");
  EXPECT_EQ(frame->DocumentName(), "Untitled3");
  wxTEST_DIALOG(Command(wxID_NEW), ExpectMessage(nullptr, nullptr, wxID_NO));
  EXPECT_EQ(frame->DocumentName(), "Untitled4");
  EXPECT_FALSE(frame->IsModified());
}

TEST_F(DocumentTest, SaveAndOpenMakeTheFileTheProjects) {
  const std::string path = SavedProject("run.flx");
  EXPECT_FALSE(frame->IsUntitled());
  EXPECT_EQ(frame->DocumentName(), path);
  EXPECT_TRUE(frame->FileTimeKnown());
  EXPECT_EQ(frame->FileHistory().GetHistoryFile(0), path);
  EXPECT_EQ(ListFolder(dir), "run.flx");

  // Save As from an untitled project asks for the path, offering its name.
  Command(wxID_NEW);
  frame->MarkUnsaved();
  const std::string other = dir + "/other.flx";
  wxTEST_DIALOG(Command(wxID_SAVE), wxExpectModal<wxFileDialog>(wxString::FromUTF8(other)));
  EXPECT_EQ(frame->DocumentName(), other);
  EXPECT_FALSE(frame->IsModified());
  EXPECT_EQ(ReadWholeFile(other), ReadWholeFile(path));
  wxString lastDir;
  wxConfigBase::Get()->Read("LastDirs/LastProjectDir", &lastDir);
  EXPECT_EQ(lastDir.utf8_string(), dir);

  // Open reads the chosen file.
  Command(wxID_NEW);
  wxTEST_DIALOG(Command(wxID_OPEN), wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
  EXPECT_EQ(frame->DocumentName(), path);
  EXPECT_EQ(frame->DocumentState(), 1);
}

TEST_F(DocumentTest, ClosingAModifiedUntitledProjectAndCancellingSaveAsVetoesTheClose) {
  frame->MarkUnsaved();
  std::string text;
  wxTEST_DIALOG(EXPECT_FALSE(frame->Close(false)),
                ExpectMessage(&text, nullptr, wxID_YES),
                wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
  EXPECT_EQ(text, "Application may be closed\nSave changes to Untitled1 ?");
  Pump(10);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->DocumentState(), 1);
  EXPECT_TRUE(frame->IsModified());
}

TEST_F(DocumentTest, ClosingWithYesSavesAndEndsTheWindow) {
  const std::string path = SavedProject("run.flx");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const ino_t inode = st.st_ino;
  const std::string before = ReadWholeFile(path);
  frame->MarkUnsaved();
  wxTEST_DIALOG(frame->Close(false), ExpectMessage(nullptr, nullptr, wxID_YES));
  Pump(10);
  EXPECT_FALSE(ref);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_ino, inode);  // written again: a save puts a new file in place
  EXPECT_EQ(ReadWholeFile(path), before);
  wxString first;
  wxConfigBase::Get()->Read("History/file1", &first);
  EXPECT_EQ(first.utf8_string(), path);
}

TEST_F(DocumentTest, SaveOnExitSavesWithoutAQuestion) {
  const std::string path = SavedProject("run.flx");
  Touch(path, 100);
  frame->MarkUnsaved();
  frame->SetSaveOnExit(true);
  frame->Close(false);  // any question would fail the test
  Pump(10);
  EXPECT_FALSE(ref);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, time(nullptr) - 50);
}

TEST_F(DocumentTest, SaveOnExitStillAsksForAnUntitledProject) {
  frame->SetSaveOnExit(true);
  frame->MarkUnsaved();
  wxTEST_DIALOG(frame->Close(false), ExpectMessage(nullptr, nullptr, wxID_CANCEL));
  Pump(10);
  EXPECT_TRUE(ref);
}

TEST_F(DocumentTest, CloseProjectAsksToSaveAModifiedProject) {
  frame->MarkUnsaved();
  std::string text;
  wxTEST_DIALOG(Command(wxID_CLOSE), ExpectMessage(&text, nullptr, wxID_CANCEL));
  EXPECT_EQ(text, "Save changes to Untitled1 ?");
  EXPECT_EQ(frame->DocumentState(), 1);
  EXPECT_TRUE(frame->IsModified());
  wxTEST_DIALOG(Command(wxID_CLOSE), ExpectMessage(nullptr, nullptr, wxID_NO));
  EXPECT_EQ(frame->DocumentState(), 2);
}

TEST_F(DocumentTest, AnOutsideChangeAsksOnceUntilTheNextChange) {
  const std::string path = SavedProject("run.flx");
  frame->CheckOutsideChange();  // unchanged: no question
  Touch(path, 100);
  std::string text;
  wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(&text, nullptr, wxID_NO));
  EXPECT_EQ(text, path + "\nThe file has been modified outside the application.\nReload it?");
  frame->CheckOutsideChange();  // answered No: quiet until the next change
  Touch(path, 200);
  frame->MarkUnsaved();
  wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(&text, nullptr, wxID_YES));
  EXPECT_EQ(text, path +
                      "\nThe file has been modified outside the application.\nReload it and "
                      "discard current changes?");
  EXPECT_FALSE(frame->IsModified());  // reloaded
  frame->CheckOutsideChange();
}

// Another program changes the file while a question, a dialog or an error
// box of the window is open: the reload question must not come on top of it,
// but at the first idle time after it closed.
TEST_F(DocumentTest, AnOutsideChangeWaitsUntilTheOpenModalCloses) {
  const std::string path = SavedProject("run.flx");
  ASSERT_TRUE(frame->IsActive());  // the idle handler checks only then
  const std::string reload = path + "\nThe file has been modified outside the application.\nReload it";
  int changes = 0;
  auto idle = [] { wxTheApp->ProcessIdle(); };
  // Changes the file and lets an idle time pass while the modal is open.
  std::string asked;
  auto changeMeanwhile = [&] {
    Touch(path, 100 + 10 * ++changes);
    wxTEST_DIALOG(idle(), ExpectMessage(&asked, nullptr, wxID_NO).Optional());
  };
  ModalLogGui errorBoxes;
  struct Case {
    const char* name;
    std::function<void()> showModal;
  };
  const Case cases[] = {
      {"the question whether to save changes",
       [&] {
         frame->MarkUnsaved();
         wxTEST_DIALOG(Command(wxID_NEW), Meanwhile<wxMessageDialog>(changeMeanwhile, wxID_CANCEL));
       }},
      {"the Save As dialog",
       [&] { wxTEST_DIALOG(Command(wxID_SAVEAS), Meanwhile<wxFileDialog>(changeMeanwhile, wxID_CANCEL)); }},
      {"the Parameters dialog",
       [&] { wxTEST_DIALOG(Command(ID_PARAMETERS), Meanwhile<ParamsDialog>(changeMeanwhile, wxID_CANCEL)); }},
      {"an error box",
       [&] {
         wxLog* previous = wxLog::SetActiveTarget(&errorBoxes);
         wxLogError("Something went wrong");
         wxTEST_DIALOG(wxLog::FlushActive(), Meanwhile<wxMessageDialog>(changeMeanwhile, wxID_OK));
         wxLog::SetActiveTarget(previous);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    c.showModal();
    EXPECT_EQ(asked, "") << "asked while the modal was open";
    EXPECT_FALSE(AnyModalOpen());
    EXPECT_EQ(frame->DocumentName(), path);
    std::string text;
    wxTEST_DIALOG(idle(), ExpectMessage(&text, nullptr, wxID_NO));
    EXPECT_EQ(text.rfind(reload, 0), 0u) << text;
  }
}

TEST_F(DocumentTest, SavingOverAFileThatAnotherProgramChangedAsksFirst) {
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced by a rename" : "rewritten in place");
    const std::string path = SavedProject("run.flx");
    // Another program writes its own project there; the user keeps this one.
    const std::string theirs = ReadWholeFile(path) + "theirs";
    if (replaced) {
      WriteBytes(path + ".new", theirs);
      rename((path + ".new").c_str(), path.c_str());
    } else {
      WriteBytes(path, theirs);
    }
    Touch(path, 100);
    wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(nullptr, nullptr, wxID_NO));
    frame->MarkUnsaved();
    std::string text;
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(&text, nullptr, wxID_CANCEL));
    EXPECT_EQ(text, path + "\nThe file has been changed by another program since it was opened or saved.\n"
                           "Overwrite it?");
    EXPECT_EQ(ReadWholeFile(path), theirs);
    EXPECT_TRUE(frame->IsModified());
    // Save As keeps their file and saves this project elsewhere.
    const std::string other = dir + "/mine.flx";
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(nullptr, nullptr, wxID_NO),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(other)));
    EXPECT_EQ(ReadWholeFile(path), theirs);
    EXPECT_EQ(frame->DocumentName().utf8_string(), other);
    EXPECT_FALSE(frame->IsModified());
    // Overwriting is the user's choice; once written, the next save asks nothing.
    WriteBytes(other, theirs);
    wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(nullptr, nullptr, wxID_NO));
    frame->MarkUnsaved();
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(nullptr, nullptr, wxID_YES));
    EXPECT_NE(ReadWholeFile(other), theirs);
    frame->MarkUnsaved();
    wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(nullptr, nullptr, wxID_CANCEL).Optional());
    EXPECT_FALSE(frame->IsModified());
    unlink(other.c_str());
    SavedProject("run.flx");
  }
}

TEST_F(DocumentTest, OpeningAFileThatCannotBeOpenedKeepsTheUnsavedProject) {
  const std::string path = SavedProject("run.flx");
  frame->MarkUnsaved();
  {
    wxLogNull quiet;
    frame->OpenPath(wxString::FromUTF8(dir + "/missing.flx"));
  }
  EXPECT_TRUE(frame->IsModified());
  EXPECT_EQ(frame->DocumentName().utf8_string(), path);
}

// Opening a project whose results take long to judge can be stopped: the
// window goes back to the project file open before, without an error box,
// and says so in the status bar.
TEST_F(DocumentTest, AStoppedOpeningGoesBackToTheProjectOpenBefore) {
  const std::string before = SavedProject("small.flx");
  Document big;
  big.goal.settings = GoalSettings::Expression("sin(x)", 0, 10, 200000);
  ASSERT_NE(big.goal.GetGoal(true), nullptr);
  for (const char* text : {"sin(x)", "x/10"}) {
    Compiler compiler;
    ASSERT_NE(AddVariant(big, *compiler.Compile(text, big.variables)), nullptr);
  }
  const std::string path = dir + "/big.flx";
  ASSERT_TRUE(SaveProjectFile(path, big));

  int asked = 0;
  bool cancel = true;
  frame->Validation().updateForTests = [&](std::size_t, const wxString&) {
    ++asked;
    return !cancel;
  };
  {
    LogRecorder log;
    frame->OpenPath(wxString::FromUTF8(path));
    EXPECT_TRUE(log.Texts(wxLOG_Error).empty());
    const auto status = log.Texts(wxLOG_Status);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Opening " + path + " was stopped");
  }
  EXPECT_GT(asked, 0);
  EXPECT_EQ(frame->DocumentName().utf8_string(), before);
  EXPECT_EQ(frame->Doc().results.Count(), 0u);

  cancel = false;
  frame->OpenPath(wxString::FromUTF8(path));
  EXPECT_EQ(frame->DocumentName().utf8_string(), path);
  EXPECT_EQ(frame->Doc().results.Count(), 2u);
}

TEST_F(DocumentTest, ADeletedFileAsksToSave) {
  const std::string path = SavedProject("run.flx");
  const std::string bytes = ReadWholeFile(path);
  unlink(path.c_str());
  std::string text;
  wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(&text, nullptr, wxID_YES));
  EXPECT_EQ(text, "File " + path + " is no more exists.\nDo you want to save file?");
  EXPECT_EQ(ReadWholeFile(path), bytes);
  frame->CheckOutsideChange();

  unlink(path.c_str());
  wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(nullptr, nullptr, wxID_NO));
  EXPECT_FALSE(frame->FileTimeKnown());
  frame->CheckOutsideChange();  // no more checks
  EXPECT_EQ(ListFolder(dir), "");
}

TEST_F(DocumentTest, ADamagedProjectDroppedOnAnUntitledOneGivesAFreshOneWithTheSameNumber) {
  const std::string good = SavedProject("good.flx");
  WriteBytes(dir + "/bad.flx", ReadWholeFile(good).substr(0, 10));
  Command(wxID_NEW);
  Command(wxID_NEW);
  ASSERT_EQ(frame->DocumentName(), "Untitled3");
  LogRecorder log;
  wxArrayString names;
  names.Add(wxString::FromUTF8(dir + "/bad.flx"));
  EXPECT_TRUE(frame->OnDropFiles(names));
  EXPECT_EQ(frame->DocumentName(), "Untitled3");
  EXPECT_EQ(frame->DocumentState(), 1);
  EXPECT_EQ(log.Texts(wxLOG_Error), std::vector<std::string>{"Error reading file: " + dir + "/bad.flx"});

  // Dropped on a project with a file, the file is read again.
  const std::string kept = SavedProject("kept.flx");
  EXPECT_TRUE(frame->OnDropFiles(names));
  EXPECT_EQ(frame->DocumentName(), kept);
  EXPECT_FALSE(frame->IsUntitled());
}

TEST_F(DocumentTest, DroppedFilesOpenTheFirstHereAndTheOthersInNewInstances) {
  const std::string first = SavedProject("first.flx");
  const std::string second = SavedProject("with space.flx");
  Command(wxID_NEW);
  std::vector<std::string> launched;
  frame->SetLauncher([&](const wxString&, const wxString& path) {
    launched.push_back(path.utf8_string());
    return true;
  });
  wxArrayString names;
  names.Add(wxString::FromUTF8(dir + "/notes.txt"));
  names.Add(wxString::FromUTF8(first));
  names.Add(wxString::FromUTF8(second));
  names.Add(wxString::FromUTF8(dir + "/./" + "first.flx"));
  EXPECT_TRUE(frame->OnDropFiles(names));
  EXPECT_EQ(frame->DocumentName(), first);
  EXPECT_EQ(launched, (std::vector<std::string>{second, first}));

  // A new instance that cannot start is reported with its command.
  frame->SetLauncher([](const wxString&, const wxString&) { return false; });
  LogRecorder log;
  names.RemoveAt(0);
  EXPECT_TRUE(frame->OnDropFiles(names));
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_NE(log.entries[0].text.find("Can't execute:\n\""), std::string::npos);
  EXPECT_NE(log.entries[0].text.find("\" \"" + second + "\""), std::string::npos);

  LogRecorder warnings;
  wxArrayString text;
  text.Add(wxString::FromUTF8(dir + "/notes.txt"));
  EXPECT_FALSE(frame->OnDropFiles(text));
  EXPECT_EQ(warnings.Texts(wxLOG_Warning), std::vector<std::string>{"Dropped files have unsupported extension"});
}

TEST_F(DocumentTest, AutosaveWritesBesideTheProjectAndKeepsItUnsaved) {
  EXPECT_EQ(DocumentFrame::AutosaveTarget("/p/run.flx", false), "/p/run-autosave.flx");
  EXPECT_EQ(DocumentFrame::AutosaveTarget("/p/v1.2/run", false), "/p/v1.2/run-autosave");
  EXPECT_EQ(DocumentFrame::AutosaveTarget("/p/run.flx", true), "/p/run.flx");

  // Untitled: only a notice.
  frame->Autosave();
  EXPECT_EQ(Status(),
            "Autosave will be enabled just the project saved (It will save your project to file "
            "with same filename with '-autosave' postfix)");

  const std::string path = SavedProject("run.flx");
  const std::string bytes = ReadWholeFile(path);
  frame->MarkUnsaved();
  frame->Autosave();
  EXPECT_EQ(ListFolder(dir), "run-autosave.flx run.flx");
  EXPECT_EQ(ReadWholeFile(dir + "/run-autosave.flx"), bytes);
  const std::string status = Status();
  const std::string tail = " - Autosaved to file: " + dir + "/run-autosave.flx";
  ASSERT_GT(status.size(), tail.size());
  EXPECT_EQ(status.substr(status.size() - tail.size()), tail);
  EXPECT_TRUE(frame->IsModified());  // run.flx still lacks the changes
  EXPECT_EQ(frame->DocumentName(), path);

  // Off in the settings: nothing.
  GlobalSettings().autosave = false;
  unlink((dir + "/run-autosave.flx").c_str());
  frame->Autosave();
  EXPECT_EQ(ListFolder(dir), "run.flx");
  GlobalSettings().autosave = true;

  // A folder that cannot take the file: the status bar says so.
  chmod(dir.c_str(), 0500);
  if (access(dir.c_str(), W_OK) != 0) {  // root may write anyway
    frame->Autosave();
    EXPECT_EQ(Status(), "Can't open autosave file " + dir + "/run-autosave.flx for writing");
  }
  chmod(dir.c_str(), 0700);

  // With save-on-exit the project file itself, which is then no outside change.
  frame->SetSaveOnExit(true);
  Touch(path, 100);
  frame->Autosave();
  EXPECT_EQ(ListFolder(dir), "run.flx");
  EXPECT_FALSE(frame->IsModified());
  frame->CheckOutsideChange();  // no question
}

// A save that fails half way leaves the old file byte for byte and the
// project unsaved.
TEST_F(DocumentTest, AFailedSaveLeavesTheOldFileAndTheProjectUnsaved) {
  const std::string path = SavedProject("run.flx");
  WriteBytes(path, ReadWholeFile(path) + "old");  // recognisable old content
  const std::string old = ReadWholeFile(path);
  Touch(path, 100);
  wxTEST_DIALOG(frame->CheckOutsideChange(), ExpectMessage(nullptr, nullptr, wxID_NO));
  // The file is not the one saved: each save asks before it overwrites it.
  struct Case {
    const char* name;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"rename fails after the new file is complete",
       [&] {
         FailRenames fail;
         wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(nullptr, nullptr, wxID_YES));
         EXPECT_GE(fail.Refused(), 1);
       }},
      {"the disk is full", [&] {
         FileSizeLimit limit(64);
         wxTEST_DIALOG(Command(wxID_SAVE), ExpectMessage(nullptr, nullptr, wxID_YES));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->MarkUnsaved();
    LogRecorder log;
    c.save();
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(ListFolder(dir), "run.flx");
    EXPECT_TRUE(frame->IsModified());
    const auto errors = log.Texts(wxLOG_Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Error writing file " + path, 0), 0u) << errors[0];
  }
}

TEST_F(DocumentTest, StartUpOpenFailuresLeaveTheUserInTheWindow) {
  LogRecorder log;
  const std::string missing = dir + "/missing.flx";
  EXPECT_FALSE(frame->OpenDocument(wxString::FromUTF8(missing), true));
  EXPECT_EQ(frame->DocumentState(), 2);
  const auto errors = log.Texts(wxLOG_Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("Can't open file: " + missing + " for reading"), std::string::npos);

  // The most recent project no longer opens: remove it from the history?
  const std::string path = SavedProject("run.flx");
  frame->FileHistory().AddFileToHistory(wxString::FromUTF8(missing));
  std::string text;
  wxTEST_DIALOG(EXPECT_FALSE(frame->OpenDocument(wxString(), false)),
                ExpectMessage(&text, nullptr, wxID_YES));
  EXPECT_EQ(text, "File \"" + missing + "\" wasn't opened\nRemove the file from history?");
  EXPECT_EQ(frame->FileHistory().GetHistoryFile(0), path);
  EXPECT_EQ(frame->DocumentName(), "Untitled1");

  EXPECT_TRUE(frame->OpenDocument(wxString(), false));
  EXPECT_EQ(frame->DocumentName(), path);
}

TEST_F(DocumentTest, SpecialFilesAreRefusedAtOnceAndAnotherWritersLockStopsTheSave) {
  // A FIFO would block the window forever if it were read like a file.
  const std::string fifo = dir + "/pipe.flx";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  LogRecorder log;
  EXPECT_FALSE(frame->OpenDocument(wxString::FromUTF8(fifo), true));
  const auto errors = log.Texts(wxLOG_Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("Can't open file: " + fifo + " for reading (not a regular file)"),
            std::string::npos);

  // A formulon-cli run holds the project's lock: the window's save is
  // refused and the file keeps the run's content.
  const std::string path = SavedProject("locked.flx");
  const std::string before = ReadWholeFile(path);
  FileLock other;
  ASSERT_EQ(other.TryLock(path), FileLock::Result::Locked);
  frame->Doc().modified = true;
  LogRecorder saving;
  EXPECT_FALSE(frame->WriteFile(wxString::FromUTF8(path)));
  const auto saveErrors = saving.Texts(wxLOG_Error);
  ASSERT_FALSE(saveErrors.empty());
  EXPECT_NE(saveErrors[0].find(path + " is in use by another process"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_TRUE(frame->IsModified());
  other.Release();
  EXPECT_TRUE(frame->WriteFile(wxString::FromUTF8(path)));
  EXPECT_FALSE(frame->IsModified());
}

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace

// A project made by the command-line tool, opened and saved by the window,
// reads back the same. What the window may change: nothing, as no run
// happened in between (the statistics clock stands still while no run goes,
// the version word 1.1 is written as it was read).
TEST_F(DocumentTest, AProjectOfTheCommandLineToolSurvivesOpenAndSave) {
  const char* cli = std::getenv("FORMULON_CLI");
  if (!cli) GTEST_SKIP() << "FORMULON_CLI is not set";
  const std::string made = dir + "/made.flx";
  const std::string q = "'" + std::string(cli) + "' ";
  ASSERT_EQ(std::system((q + "new '" + made +
                         "' --expr 'sin(x)*x' --min 0 --max 3 --count 20 --restart-count 3000 "
                         "--threads 2 >/dev/null")
                            .c_str()),
            0);
  // Runs resumed until one stores a result: how far a second of search gets
  // depends on the machine's load (the workers run at the lowest priority).
  std::string before;
  for (int round = 0; round < 60 && before.find("\"results\":[{") == std::string::npos; ++round) {
    ASSERT_EQ(std::system((q + "search --project '" + made + "' --seconds 1 --save '" + made +
                           "' >/dev/null")
                              .c_str()),
              0);
    before = Output(q + "dump --json '" + made + "'");
  }
  ASSERT_NE(before.find("\"results\":[{"), std::string::npos) << before;

  ASSERT_EQ(frame->ReadFile(wxString::FromUTF8(made)), DocumentFrame::ReadResult::Read);
  const std::string saved = dir + "/saved by the window.flx";
  ASSERT_TRUE(frame->WriteFile(wxString::FromUTF8(saved)));
  EXPECT_EQ(Output(q + "dump --json '" + saved + "'"), before);
  EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(made));
}
