// Auto-save and backups: the auto-save window, its intervals, the two timers, SaveBackup; and the
// spreadsheet export command.
#include "../common/FileSizeLimit.h"
#include "AppWindows.h"
#include "AutoSaveForm.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "JexToExcl.h"
#include "LockHolderProcess.h"
#include "ShellOpen.h"
#include "ShellTestSupport.h"
#include "../spreadsheet/WorkbookReader.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>

namespace {

// A backup is these six parts: each suffix goes between the stem of the backup path and ".dat", so
// "bk/proj.jex" gives "bk/proj_Att.dat" and five more.
const char* const Suffixes[] = {"_Att", "_Not", "_Pos", "_Lnk", "_Sht", "_Rel"};

// The tests drive a real TJEXMain against files below Path() and look at the outcome from three
// sides: the bytes on disk through Snapshot, the settings through Store, and the dialogs through
// Prompts, which records each request and message and supplies the queued answers. Prompts lasts
// for a whole test, so a loop that counts messages clears them itself.
class AutoSaveTest : public ShellTest {
protected:
  // A new object on each call is enough: QSettings objects for the same organization and
  // application share their values within a process, so a value set here is seen at once by the
  // main window, and the other way round.
  static QSettings Store() { return QSettings("Dorvane", "JEX"); }

  // Every file below the folder with a digest of its bytes.
  static QMap<QString, QByteArray> Snapshot(const QString& folder) {
    // Keyed by relative path and sorted, so two snapshots are equal exactly when the same names
    // hold the same bytes, whatever order the iterator took. Hidden files are not listed, and a
    // folder that does not exist gives an empty map.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      QFile file(f);
      // An ASSERT would need a function returning void. An unreadable file marks the test as
      // failed and the walk goes on.
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << f.toStdString();
      files[QDir(folder).relativeFilePath(f)] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return files;
  }

  // The sample project opened in the main window and changed since (one note more).
  void OpenChangedProject(TJEXMain& main) {
    // The folder is made on every call because tests that loop delete "proj" at the end of a
    // round. The sample has three notes, so the added one is the fourth, at index 3. An ASSERT
    // that fails in here leaves this helper only, not the test that called it.
    QDir().mkpath(Path("proj"));
    ASSERT_TRUE(main.OpenProject(WriteSampleProject(Path("proj/orig.jex"))));
    TNote n;
    n.Caption = "Unsaved";
    main.Project().AddNote(n);
    ASSERT_TRUE(main.Project().IsModified());
  }

  // The returned pointer lets a test read Stores, the count that shows whether pending edits were
  // written into the project before a save, backup or export.
  TFakeNavigator* AddNavigator(TJEXMain& main) {
    auto* nav = new TFakeNavigator;
    main.AddMdiChild(nav);
    main.SetNavigator(nav);
    return nav;
  }
};

} // namespace

// The limit is the int of milliseconds a QTimer takes, 2147483647. 596 h 31 min is 2145600000 +
// 1860000 = 2147460000 and fits; one minute more is 2147520000 and does not. The same limit in
// minutes alone lies between 35791 and 35792.
TEST_F(AutoSaveTest, IntervalsUpToWhatATimerHolds) {
  const struct {
    const char* Hours;
    const char* Minutes;
    // Zero and nullopt differ: zero is a valid answer that switches the timer off, nullopt means
    // that no timer can hold the interval. Empty fields count as zero.
    std::optional<int> Ms;
  } cases[] = {
      {"1", "0", 3600000},
      {"1", "30", 5400000},
      {"6", "0", 21600000},
      {"0", "0", 0},
      {"", "", 0},
      {"596", "31", 2147460000},
      {"0", "35791", 2147460000},
      {"596", "32", std::nullopt},
      {"597", "0", std::nullopt},
      {"0", "35792", std::nullopt},
      {"99999999999999999999", "0", std::nullopt},
      {"0", "99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutoSaveIntervalMs(c.Hours, c.Minutes), c.Ms) << c.Hours << ":" << c.Minutes;
    // Values read from the store that no timer holds give the longest interval, never a wrapped one.
    EXPECT_EQ(TJEXMain::AutoSaveInterval(c.Hours, c.Minutes), c.Ms.value_or(INT_MAX)) << c.Hours << ":" << c.Minutes;
  }
}

TEST_F(AutoSaveTest, WindowTakesDigitsOnlyAndRefusesTooLongIntervals) {
  TJEXMain main;
  TfrmAutoSave form(main);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "AutoSave");
  EXPECT_EQ(form.edLocateBackupWorkFiles->text(),
            QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                     "/My JEX files/Backup/noname backup.jex"));
  EXPECT_TRUE(form.edLocateWorkFiles->isReadOnly());

  form.edWorkFileAutoSaveHours->clear();
  // Sent as key presses, the way a user types: the letters, the minus and the blank are dropped
  // and the two digits remain. The main window's AutoSave follows the field at once, before the
  // button is pressed.
  QTest::keyClicks(form.edWorkFileAutoSaveHours, "1a-2 b");
  EXPECT_EQ(form.edWorkFileAutoSaveHours->text(), "12");
  EXPECT_EQ(main.AutoSave.WorkFileAutoSaveHours, "12");

  // 600 hours: refused with a message, nothing stored, the timers as they were.
  form.edBackupWorkFileAutoSaveHours->setText("600");
  // 600 hours would be 2160000000 ms, past what an int holds. Both intervals have to be checked
  // before anything is written, which is why the valid 12 hours of the other field must be missing
  // from the store too.
  QTest::mouseClick(form.btnSetAutoSave, Qt::LeftButton);
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(Prompts.Messages[0].Text,
            "The interval to save a backup is too long: it can be at most 596 hours and 31 minutes.");
  EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Error);
  EXPECT_FALSE(Store().contains("BackupWorkFileAutoSaveHours"));
  EXPECT_FALSE(Store().contains("WorkFileAutoSaveHours"));
  // 1800000 ms is the half hour the timer had before; the 12 hours typed above have not reached
  // it.
  EXPECT_EQ(main.trAutoSave->interval(), 1800000);
  EXPECT_NE(form.btnSetAutoSave->text(), "Autosave set !");
  // The focus goes to the field that has to be corrected.
  EXPECT_TRUE(form.edBackupWorkFileAutoSaveHours->hasFocus());

  // Accepted values are stored as strings and set the timers; 0 and 0 stop the backups only.
  form.edWorkFileAutoSaveHours->setText("1");
  form.edWorkFileAutoSaveMinutes->setText("30");
  form.edBackupWorkFileAutoSaveHours->setText("0");
  form.edBackupWorkFileAutoSaveMinutes->clear();
  form.edLocateBackupWorkFiles->setText(Path("bk/b.jex"));
  QTest::mouseClick(form.btnSetAutoSave, Qt::LeftButton);
  // Still the one message from the refusal: accepted values raise no prompt.
  EXPECT_EQ(Prompts.Messages.size(), 1);
  QSettings s = Store();
  EXPECT_EQ(s.value("WorkFileAutoSaveHours").toString(), "1");
  EXPECT_EQ(s.value("WorkFileAutoSaveMinutes").toString(), "30");
  EXPECT_EQ(s.value("BackupWorkFileAutoSaveHours").toString(), "0");
  // The minutes field was left empty. It is stored as "0", and the field itself is filled in with
  // "0" as well.
  EXPECT_EQ(s.value("BackupWorkFileAutoSaveMinutes").toString(), "0");
  EXPECT_EQ(s.value("LocateBackupWorkFiles").toString(), Path("bk/b.jex"));
  EXPECT_TRUE(s.contains("LocateWorkFiles"));
  EXPECT_TRUE(main.trAutoSave->isActive());
  // 1 h 30 min is 3600000 + 1800000 ms.
  EXPECT_EQ(main.trAutoSave->interval(), 5400000);
  EXPECT_FALSE(main.trAutoSaveBackup->isActive());
  EXPECT_EQ(form.edBackupWorkFileAutoSaveMinutes->text(), "0");
  EXPECT_EQ(form.btnSetAutoSave->text(), "Autosave set !");
  form.edWorkFileAutoSaveHours->setFocus();
  // The confirmation on the button is temporary. The wait polls, since the caption may change only
  // after events have been handled.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.btnSetAutoSave->text() == "Set Autosave"; }, 2000));

  // A picture of the window is kept only when the environment variable names a folder. The result
  // of save() is not looked at, so a failure there does not fail the test.
  if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT"); !out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    form.grab().save(QString::fromLocal8Bit(out) + "/autosave_window.png");
  }
}

TEST_F(AutoSaveTest, WindowShowsTheSettingsTheMainWindowLoads) {
  TJEXMain main;
  // The window is created before the values are stored, so the fields can only show them if
  // LoadAutoSaveSettings passes them on to a window that already exists.
  TfrmAutoSave form(main);
  Store().setValue("WorkFileAutoSaveHours", "3");
  Store().setValue("LocateBackupWorkFiles", "/some/where/b.jex");
  main.LoadAutoSaveSettings();
  EXPECT_EQ(form.edWorkFileAutoSaveHours->text(), "3");
  EXPECT_EQ(form.edLocateBackupWorkFiles->text(), "/some/where/b.jex");
  EXPECT_EQ(main.trAutoSave->interval(), 3 * 3600000);

  // An empty backup path falls back to the default backup file, never to the project's own.
  Store().setValue("LastProject", Path("last.jex"));
  Store().setValue("LocateBackupWorkFiles", "");
  main.LoadAutoSaveSettings();
  EXPECT_EQ(form.edLocateBackupWorkFiles->text(), TJEXMain::DefaultBackupPath());

  // "Locate backupfiles": the chosen file goes into the field; cancelling keeps the field.
  Prompts.FileAnswers = {Path("chosen.jex"), QString()};
  // FileAnswers are used up in order, one for each file dialog. The first call gets the path, the
  // second call below gets the empty string, which stands for cancelling.
  form.btnLocateBackupWorkfilesClick();
  EXPECT_EQ(form.edLocateBackupWorkFiles->text(), QDir::toNativeSeparators(Path("chosen.jex")));
  EXPECT_EQ(main.AutoSave.LocateBackupWorkFiles, QDir::toNativeSeparators(Path("chosen.jex")));
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  EXPECT_EQ(Prompts.FileRequests[0].Filter, "jex|*.jex");
  EXPECT_EQ(Prompts.FileRequests[0].DefaultExt, "jex");
  form.btnLocateBackupWorkfilesClick();
  EXPECT_EQ(form.edLocateBackupWorkFiles->text(), QDir::toNativeSeparators(Path("chosen.jex")));
}

TEST_F(AutoSaveTest, BackupWritesTheSixDataFilesNamedAfterItsPath) {
  const struct {
    const char* Backup;
    // The stem ends at the first dot of the file name, not the last: "v1.2.jex" becomes "v1", and
    // its data files are "v1_Att.dat" and so on.
    const char* Stem;
  } cases[] = {
      {"bk/proj.jex", "bk/proj"},
      {"deep/er/noname backup.jex", "deep/er/noname backup"},
      {"bk/v1.2.jex", "bk/v1"},
  };
  for (const auto& c : cases) {
    TJEXMain main;
    TFakeNavigator* nav = AddNavigator(main);
    OpenChangedProject(main);
    const QString caption = main.windowTitle();
    const QString directory = QString::fromStdString(main.Project().Directory());
    const QString lastProject = Store().value("LastProject").toString();
    // Taken after the project was opened and changed in memory, so any later difference comes from
    // the backup.
    const auto own = Snapshot(Path("proj"));
    const int stores = nav->Stores;

    // Neither "bk" nor "deep/er" was made by the test: SaveBackup has to create the missing
    // folders, nested ones included.
    EXPECT_TRUE(main.SaveBackup(Path(c.Backup))) << c.Backup;
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join("|").toStdString();
    EXPECT_GT(nav->Stores, stores) << "pending edits stored first";
    for (const char* suffix : Suffixes)
      EXPECT_TRUE(QFileInfo::exists(Path(c.Stem) + suffix + ".dat")) << c.Stem << suffix;
    // No header at the backup path, and nothing of the project's own rewritten.
    EXPECT_FALSE(QFileInfo::exists(Path(c.Backup))) << c.Backup;
    EXPECT_EQ(Snapshot(Path("proj")), own);
    // The project is still the one on disk, unsaved.
    EXPECT_TRUE(main.Project().IsModified());
    // A backup is not a "save as": file name, folder, title, last project and the modified flag
    // all have to stay. If the flag were cleared, the user could lose the changes, because the
    // project's own file does not have them yet.
    EXPECT_EQ(QString::fromStdString(main.Project().FileName()), Path("proj/orig.jex"));
    EXPECT_EQ(QString::fromStdString(main.Project().Directory()), directory);
    EXPECT_EQ(main.windowTitle(), caption);
    EXPECT_EQ(Store().value("LastProject").toString(), lastProject);

    // The backup holds the unsaved note.
    TContainer back;
    // The backup wrote no header, yet the path of one is passed in: the container finds the data
    // files by the part of the name in front of the dot.
    back.LoadProject(Path(c.Stem).toStdString() + ".jex");
    EXPECT_EQ(back.NoteCount(), 4);
    EXPECT_EQ(back.Note(3)->Caption(), "Unsaved");
    // The next round writes the sample project again and must not find this one.
    QDir(Path("proj")).removeRecursively();
  }
}

// All three paths lead to the data files "proj/orig_*.dat". The first is the project itself, the
// second shortens to the stem "orig" at its first dot, and the third names the same folder by a
// detour, so comparing the path texts would not be enough.
TEST_F(AutoSaveTest, BackupNeverReplacesTheProjectsOwnFiles) {
  for (const char* backup : {"proj/orig.jex", "proj/orig.old.jex", "proj/../proj/orig.jex"}) {
    TJEXMain main;
    OpenChangedProject(main);
    const auto own = Snapshot(Path("proj"));
    Prompts.Messages.clear();
    EXPECT_FALSE(main.SaveBackup(Path(backup))) << backup;
    ASSERT_EQ(Prompts.Messages.size(), 1) << backup;
    EXPECT_EQ(Prompts.Messages[0].Text,
              "An error occurred while trying to save the current project!\nDetailInfo: The backup files would "
              "replace the project's own files. Choose another backup file in the auto save settings.");
    EXPECT_EQ(Snapshot(Path("proj")), own) << backup;
    QDir(Path("proj")).removeRecursively();
  }
}

// Data files count as another project's when a header with their stem lies beside them and the
// backup path is not that header itself. "S.v2.jex" is therefore refused because of "S.jex", while
// "S.jex" may be written again. "R" has no header, so "R.v2.jex" may replace its files, and
// "Qr.jex" has a stem of its own although it begins with "Q".
TEST_F(AutoSaveTest, BackupNeverReplacesAnotherProjectsDataFiles) {
  QDir().mkpath(Path("other"));
  WriteSampleProject(Path("other/Q.jex"));
  // An earlier backup, and one given a header of its own to open it: the next backups replace them.
  {
    TJEXMain main;
    OpenChangedProject(main);
    ASSERT_TRUE(main.SaveBackup(Path("other/R.jex")));
    ASSERT_TRUE(main.SaveBackup(Path("other/S.jex")));
    // Any valid header will do, so the one of Q is copied. From here on S looks like a project and
    // R does not.
    QFile::copy(Path("other/Q.jex"), Path("other/S.jex"));
  }
  QDir().mkpath(Path("held"));
  // The lock is held by a separate process, as with a second running copy of the program, and
  // lasts for all the cases below.
  TLockHolderProcess other(Path("held/H.jex"));
  ASSERT_EQ(other.State(), "locked");
  const QString replaceOf = QStringLiteral("The backup files would replace the data files of %1 in that folder. "
                                           "Choose another backup file in the auto save settings.");
  const struct {
    const char* Backup;
    QString Says; // empty: written
  } cases[] = {
      {"other/Q.v2.jex", replaceOf.arg("Q.jex")},
      {"other/S.v2.jex", replaceOf.arg("S.jex")},
      {"other/Q.old.v3.jex", replaceOf.arg("Q.jex")},
      {"held/H.backup.jex", "The backup files are open in another running copy of JEX. "
                            "Choose another backup file in the auto save settings."},
      {"other/R.jex", QString()},
      {"other/R.v2.jex", QString()},
      {"other/S.jex", QString()},
      {"other/Qr.jex", QString()},
  };
  for (const auto& c : cases) {
    TJEXMain main;
    OpenChangedProject(main);
    // Taken anew in each round, since the accepted cases change the folder.
    const auto before = Snapshot(Path("other"));
    Prompts.Messages.clear();
    // An empty Says means that the backup is expected to succeed, so the return value has to equal
    // isEmpty().
    EXPECT_EQ(main.SaveBackup(Path(c.Backup)), c.Says.isEmpty()) << c.Backup;
    if (c.Says.isEmpty()) {
      EXPECT_TRUE(Prompts.Messages.isEmpty()) << c.Backup << ": " << Prompts.MessageTexts().join('|').toStdString();
    } else {
      ASSERT_EQ(Prompts.Messages.size(), 1) << c.Backup;
      EXPECT_EQ(Prompts.Messages[0].Text,
                "An error occurred while trying to save the current project!\nDetailInfo: " + c.Says);
      EXPECT_EQ(Snapshot(Path("other")), before) << c.Backup;
      // No visible file lies in "held", so the refusal comes from the lock and not from data files
      // found there, and the refused backup left none behind either.
      EXPECT_TRUE(QDir(Path("held")).isEmpty()) << c.Backup;
    }
    QDir(Path("proj")).removeRecursively();
  }
}

// Blanks alone count as no path. A folder is recognized in two ways: because it exists, as
// "folder" does, or by the slash at the end, as with "new/", which does not exist.
TEST_F(AutoSaveTest, BackupPathsThatNameNoFileAreRefused) {
  TJEXMain main;
  OpenChangedProject(main);
  QDir().mkpath(Path("folder"));
  const struct {
    QString Backup;
    const char* Says;
  } cases[] = {
      {"", "No backup file is set."},
      {"   ", "No backup file is set."},
      {Path("folder"), "The backup file names a folder; give a file name such as \"backup.jex\"."},
      {Path("new/"), "The backup file names a folder; give a file name such as \"backup.jex\"."},
  };
  for (const auto& c : cases) {
    Prompts.Messages.clear();
    EXPECT_FALSE(main.SaveBackup(c.Backup)) << c.Backup.toStdString();
    ASSERT_EQ(Prompts.Messages.size(), 1);
    EXPECT_EQ(Prompts.Messages[0].Text,
              QString("An error occurred while trying to save the current project!\nDetailInfo: ") + c.Says);
  }
  EXPECT_TRUE(QDir(Path("folder")).isEmpty());
  // The check comes before any folder is created, so a refused path leaves no trace.
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
}

TEST_F(AutoSaveTest, AFailedBackupSaysWhyAndKeepsTheLastGoodOne) {
  TJEXMain main;
  OpenChangedProject(main);
  ASSERT_TRUE(main.SaveBackup(Path("bk/b.jex")));
  const auto good = Snapshot(Path("bk"));
  // Exactly the six data files: a temporary file left in the folder would make it seven.
  ASSERT_EQ(good.size(), 6);

  // The project has to differ from the first backup. With the same contents, a second backup that
  // overwrote the first would leave equal digests and go unnoticed.
  TNote n;
  n.Caption = "Later";
  main.Project().AddNote(n);
  // The disk is full: no file grows past a few bytes (the write fails instead of the signal).
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // return an error that SaveBackup can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. Keeping the hard one lets an ordinary process raise the limit
  // again afterwards.
  struct rlimit full = {16, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  // The result is kept and checked later, because the limit applies to the whole process,
  // including any test report written to a file.
  const bool saved = main.SaveBackup(Path("bk/b.jex"));
  // The limit goes back first and the signal handler second. The other way round, a write in
  // between could end the process.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_TRUE(Prompts.Messages[0].Text.startsWith(
      "An error occurred while trying to save the current project!\nDetailInfo: "))
      << Prompts.Messages[0].Text.toStdString();
  // The fixed text has 72 characters, 60 up to the line break and 12 for "DetailInfo: ", so more
  // than 80 means that at least nine characters of the reason follow.
  EXPECT_GT(Prompts.Messages[0].Text.size(), 80) << "the error's own text follows";
  // Equal names and digests: the old six files are all still there, none cut short, none replaced
  // by a new one, and no visible partial file beside them.
  EXPECT_EQ(Snapshot(Path("bk")), good);
  EXPECT_TRUE(main.Project().IsModified());
}

TEST_F(AutoSaveTest, BackupTimerWritesToThePathInTheFieldButNotUnderAModalDialog) {
  TJEXMain main;
  OpenChangedProject(main);
  main.AutoSave.LocateBackupWorkFiles = Path("timed/t.jex");
  // While the user answers a modal dialog, the timer leaves the project alone.
  QDialog modal;
  modal.setModal(true);
  modal.show();
  // Without an active modal widget the wait below would prove nothing.
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  main.trAutoSaveBackup->start(1);
  // Time for many turns of a 1 ms timer, all of which must pass without a backup; not even the
  // folder may appear.
  QTest::qWait(50);
  EXPECT_FALSE(QFileInfo::exists(Path("timed")));
  modal.close();
  // The timer was not stopped, so a skipped turn is simply made up for by a later one once the
  // dialog is closed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(Path("timed/t_Rel.dat")); }, 5000));
  main.trAutoSaveBackup->stop();
  EXPECT_TRUE(Prompts.Messages.isEmpty());
  EXPECT_TRUE(main.Project().IsModified());
}

TEST_F(AutoSaveTest, AutoSaveTimerSavesTheProjectToItsOwnFile) {
  TJEXMain main;
  TFakeNavigator* nav = AddNavigator(main);
  OpenChangedProject(main);
  main.trAutoSave->start(1);
  // Saving to the project's own file clears the modified flag, which a backup leaves set, so the
  // flag shows when the auto-save has run.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main.Project().IsModified(); }, 5000));
  main.trAutoSave->stop();
  EXPECT_GT(nav->Stores, 0);
  TContainer saved;
  saved.LoadProject(Path("proj/orig.jex").toStdString());
  EXPECT_EQ(saved.NoteCount(), 4);
  EXPECT_EQ(main.windowTitle(), "JEX - orig.jex");
}

// The export asks where to write (the project's name with .xlsx beside it proposed, the replace
// question on), writes there, and says where it wrote, also when nothing opens the workbook.
TEST_F(AutoSaveTest, ExportAsksWhereAndSaysWhereItWrote) {
  QList<QUrl> opened;
  bool openerWorks = true;
  // The opener stands in for the desktop: it records the address and reports success or failure as
  // openerWorks says at that moment. It refers to variables of this test and so must not stay
  // installed after it.
  SetShellOpener([&](const QUrl& url) {
    opened << url;
    return openerWorks;
  });
  TJEXMain main;
  TFakeNavigator* nav = AddNavigator(main);
  OpenChangedProject(main);
  TJexToExcl exporter(main);
  const QString beside = Path("proj/orig.xlsx");
  // A workbook already lies at the proposed path. Its contents show whether the cancelled export,
  // the exports to other paths or the failed one touched it.
  WriteFile(beside, "mine");

  // Cancelled: nothing is written, not even beside the project.
  EXPECT_FALSE(exporter.Export(main.Project(), main.ProjectCaption()));
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  // This refers into the list of requests, which later exports extend, so it is to be read only
  // before the next Export.
  const TPrompter::FileRequest& asked = Prompts.FileRequests[0];
  EXPECT_EQ(asked.InitialDir, Path("proj"));
  EXPECT_EQ(asked.FileName, "orig.xlsx");
  EXPECT_EQ(asked.DefaultExt, "xlsx");
  EXPECT_TRUE(asked.OverwritePrompt);
  EXPECT_EQ(ReadFile(beside), "mine");
  EXPECT_TRUE(Prompts.Messages.isEmpty());

  const struct {
    const char* Name;
    bool Opens;
    const char* After;
  } cases[] = {
      {"opened", true, ""},
      {"no spreadsheet program", false, "\nbut no spreadsheet program could be started to open it."},
  };
  for (const auto& c : cases) {
    openerWorks = c.Opens;
    opened.clear();
    Prompts.Messages.clear();
    const QString chosen = Path(c.Opens ? "elsewhere.xlsx" : "proj/other.xlsx");
    Prompts.FileAnswers = {chosen};
    // True in both cases: the export counts as done once the workbook is written, whether or not a
    // program opens it.
    EXPECT_TRUE(exporter.Export(main.Project(), main.ProjectCaption())) << c.Name;
    EXPECT_GT(nav->Stores, 0);
    ASSERT_EQ(opened.size(), 1) << c.Name;
    EXPECT_EQ(opened[0].toLocalFile(), chosen) << c.Name;
    // The whole list is compared, so exactly one message is allowed, and it tells the user the
    // path even when nothing opened.
    EXPECT_EQ(Prompts.MessageTexts(),
              QStringList{"The spreadsheet has been saved as\n" + QDir::toNativeSeparators(chosen) + c.After})
        << c.Name;
    const TReadSheet sheet = ReadWorksheet(chosen.toStdString());
    ASSERT_TRUE(sheet.Exists) << c.Name;
    EXPECT_EQ(sheet.Cells.at("A1").Text, "The following are the Attachments, Notes and Sheets of JEX - orig.jex");
    // The note exists in memory only, so the export has to take the open project and not the files
    // on disk.
    EXPECT_EQ(sheet.Cells.at("B9").Text, "Unsaved");
    // The name with ".jexnew" must not remain beside the finished workbook.
    EXPECT_FALSE(QFileInfo::exists(chosen + ".jexnew")) << c.Name;
    EXPECT_EQ(ReadFile(beside), "mine") << c.Name;
  }

  // A full disk: the window says why, nothing opens, and the workbook there stays as it was.
  opened.clear();
  Prompts.Messages.clear();
  Prompts.FileAnswers = {beside};
  // Hidden entries are listed too, so that a hidden temporary file left by the failed export would
  // show up.
  const QStringList files = QDir(Path("proj")).entryList(QDir::Files | QDir::Hidden);
  {
    // The block ends the limit before the checks, so that it covers the export and not the test's
    // own output.
    TFileSizeLimit full(1024);
    EXPECT_FALSE(exporter.Export(main.Project(), main.ProjectCaption()));
  }
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_TRUE(Prompts.Messages[0].Text.startsWith("An error occurred while exporting to the spreadsheet!\nDetailInfo: "
                                                  "Cannot write the workbook " + beside + ": "))
      << Prompts.Messages[0].Text.toStdString();
  EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Error);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(ReadFile(beside), "mine");
  EXPECT_EQ(QDir(Path("proj")).entryList(QDir::Files | QDir::Hidden), files);
  // Takes out the opener before the variables it refers to go out of scope.
  SetShellOpener({});
}

TEST_F(AutoSaveTest, ExportOfAProjectNeverSavedAsksWhere) {
  SetShellOpener([](const QUrl&) { return true; });
  TJEXMain main;
  TJexToExcl exporter(main);
  // The first export is cancelled, the second gets a path.
  Prompts.FileAnswers = {QString(), Path("asked.xlsx")};
  EXPECT_FALSE(exporter.Export(main.Project(), main.windowTitle()));
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  // A project without a file has neither a name nor a folder to propose, so the dialog starts with
  // "Noname.xlsx" in the user's documents folder.
  EXPECT_EQ(Prompts.FileRequests[0].FileName, "Noname.xlsx");
  EXPECT_EQ(Prompts.FileRequests[0].InitialDir, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_TRUE(Prompts.FileRequests[0].OverwritePrompt);
  EXPECT_TRUE(QDir(Dir.path()).entryList({"*.xlsx"}).isEmpty());
  EXPECT_TRUE(exporter.Export(main.Project(), main.windowTitle()));
  EXPECT_TRUE(ReadWorksheet(Path("asked.xlsx").toStdString()).Exists);
  SetShellOpener({});
}

// While a child window is maximized Qt shows " - [Navigator]" after the main window's title;
// the workbook's headings name the project, not the decorated title.
TEST_F(AutoSaveTest, ExportHeadingsNameTheProjectWhileAChildIsMaximized) {
  SetShellOpener([](const QUrl&) { return true; });
  // Windows of their own: only then does a maximized one add its name to the title.
  QSettings("Dorvane", "JEX").setValue("TabbedWindows", 0);
  TJEXMain main;
  CreateApplicationWindows(main);
  main.show();
  ASSERT_TRUE(main.OpenProject(WriteSampleProject(Path("plan.jex"))));
  // A widget shown in an MDI area has its QMdiSubWindow as parent. The cast gives null if the
  // navigator is placed in any other way, and the next check then stops the test.
  auto* sub = qobject_cast<QMdiSubWindow*>(main.Navigator()->Window()->parentWidget());
  ASSERT_NE(sub, nullptr);
  sub->setWindowTitle("Navigator");
  sub->showMaximized();
  // The title changes in the course of event handling, so the pending events have to run before it
  // is read.
  QApplication::processEvents();
  // Confirms that the title really is decorated; otherwise the headings below would be right even
  // if they were taken from it.
  EXPECT_EQ(main.windowTitle(), "JEX - plan.jex - [Navigator]");
  Prompts.FileAnswers = {Path("plan.xlsx")};
  // Started through the menu action and not through TJexToExcl, because the caption that the main
  // window passes on is what matters here.
  main.Action("Export1")->trigger();
  const TReadSheet sheet = ReadWorksheet(Path("plan.xlsx").toStdString());
  ASSERT_TRUE(sheet.Exists);
  EXPECT_EQ(sheet.Cells.at("A1").Text, "The following are the Attachments, Notes and Sheets of JEX - plan.jex");
  EXPECT_EQ(sheet.Cells.at("A3").Text, "Attachments of JEX - plan.jex");
  SetShellOpener({});
}

TEST_F(AutoSaveTest, MainWindowCommandsReachTheAutoSaveWindowAndTheExport) {
  TJEXMain main;
  CreateApplicationWindows(main);
  // Despite its name this action writes no backup; it opens the auto-save window.
  QAction* autoSave = main.Action("SaveBackup1");
  QAction* exportCommand = main.Action("Export1");
  ASSERT_TRUE(autoSave && exportCommand);
  EXPECT_TRUE(autoSave->isEnabled());
  EXPECT_TRUE(main.Action("tbAutoSave")->isEnabled());
  EXPECT_TRUE(exportCommand->isEnabled());
  EXPECT_EQ(exportCommand->text(), "&Export to Spreadsheet...");
  autoSave->trigger();
  auto* form = main.findChild<TfrmAutoSave*>();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // The window must not be modal: the backup timer skips its turns under a modal dialog, so
  // backups would pause for as long as it stayed open.
  EXPECT_FALSE(form->isModal());
  form->close();
}

// Three ways lead to a project without a file of its own. The auto-save then has to wait without a
// message, because its target could only be a default name in the current folder, while timed
// backups, which have a path of their own, carry on.
TEST_F(AutoSaveTest, AutoSaveWaitsUntilTheProjectHasANameOfItsOwn) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  const QString broken = WriteSampleProject(Path("Broken.jex"));
  // Makes the notes unreadable while the header stays valid, so that opening the project fails on
  // its data.
  WriteFile(Path("Broken_Not.dat"), "garbage\xFF\xFFnot a number\r\n");
  const struct {
    const char* How;
    std::function<void(TJEXMain&)> Unnamed;
  } cases[] = {
      {"first start", [](TJEXMain& m) { m.OpenLastProject(); }},
      {"New",
       [&](TJEXMain& m) {
         m.adpMRU1Click(plan);
         Prompts.Answers = {TPrompter::Yes};
         m.FileNewClick();
       }},
      {"a failed open",
       [&](TJEXMain& m) {
         Prompts.FileAnswers = {broken};
         m.FileOpenClick();
       }},
  };
  for (const auto& c : cases) {
    // Forgets the last project of the round before; otherwise OpenLastProject could open it and
    // the project would have a name.
    QSettings("Dorvane", "JEX").clear();
    // A bare "Noname.jex" would resolve against the current folder, so that is where the file to
    // be spared has to lie.
    QDir::setCurrent(Dir.path());
    // Somebody's project called Noname in the current folder.
    WriteFile(Path("Noname.jex"), "earlier");
    TJEXMain main;
    c.Unnamed(main);
    // Makes the project modified, so that the auto-save has something it could write.
    main.Project().AddNote(TNote());
    Prompts.Messages.clear();
    const QVariant lastProject = Store().value("LastProject");

    // Called directly as one turn of the timer, which makes the check independent of timing.
    main.trAutoSaveTimer();
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << c.How << ": " << Prompts.MessageTexts().join('|').toStdString();
    EXPECT_EQ(ReadFile(Path("Noname.jex")), "earlier") << c.How;
    EXPECT_FALSE(QFileInfo::exists(Path("Noname_Not.dat"))) << c.How;
    EXPECT_EQ(Store().value("LastProject"), lastProject) << c.How;
    // Still modified: the skipped turn must not pretend that the changes were saved.
    EXPECT_TRUE(main.Project().IsModified()) << c.How;

    // Backups go on meanwhile.
    main.AutoSave.LocateBackupWorkFiles = Path("bk/b.jex");
    main.trAutoSaveBackupTimer();
    EXPECT_TRUE(QFileInfo::exists(Path("bk/b_Not.dat"))) << c.How;
    EXPECT_TRUE(main.Project().IsModified()) << c.How;

    // Once the user has saved it, the project is auto-saved under that name.
    Prompts.FileAnswers = {Path("First.jex")};
    main.FileSaveAsClick();
    ASSERT_FALSE(main.Project().IsModified()) << c.How;
    // The save has cleared the modified flag, so a new change is needed to see the next turn save.
    main.Project().AddNote(TNote());
    main.trAutoSaveTimer();
    EXPECT_FALSE(main.Project().IsModified()) << c.How;
    TContainer saved;
    saved.LoadProject(Path("First.jex").toStdString());
    // Compared with the open project and not with a fixed number, so the check holds whatever each
    // of the three starts put into it.
    EXPECT_EQ(saved.NoteCount(), main.Project().NoteCount()) << c.How;
    EXPECT_EQ(ReadFile(Path("Noname.jex")), "earlier") << c.How;
    QDir(Path("bk")).removeRecursively();
  }
}

TEST_F(AutoSaveTest, TimersSwitchedOffAndOnAgainRunAgain) {
  TJEXMain main;
  const struct {
    const char* Minutes; // both timers, after zero hours
    // The steps switch off once with "0" and once with an empty value, each time followed by a
    // restart, and end by going from 5 to 6 minutes while the timers run.
    bool Active;
  } steps[] = {{"5", true}, {"0", false}, {"5", true}, {"", false}, {"5", true}, {"6", true}};
  for (const auto& step : steps) {
    for (const char* name : {"WorkFileAutoSaveHours", "BackupWorkFileAutoSaveHours"})
      Store().setValue(name, "0");
    for (const char* name : {"WorkFileAutoSaveMinutes", "BackupWorkFileAutoSaveMinutes"})
      Store().setValue(name, step.Minutes);
    main.LoadAutoSaveSettings();
    for (QTimer* timer : {main.trAutoSave, main.trAutoSaveBackup}) {
      EXPECT_EQ(timer->isActive(), step.Active) << step.Minutes;
      // A stopped timer's interval means nothing, so it is compared only for running ones; 5
      // minutes are 300000 ms.
      if (step.Active) {
        EXPECT_EQ(timer->interval(), QString(step.Minutes).toInt() * 60000) << step.Minutes;
      }
    }
  }
}

// Four different numbers are used, so that hours swapped with minutes, or the save timer with the
// backup timer, would show in the store, the fields or the intervals.
TEST_F(AutoSaveTest, HoursAndMinutesAreStoredAndReadUnderTheirOwnNames) {
  {
    TJEXMain main;
    TfrmAutoSave form(main);
    form.edWorkFileAutoSaveHours->setText("2");
    form.edWorkFileAutoSaveMinutes->setText("7");
    form.edBackupWorkFileAutoSaveHours->setText("3");
    form.edBackupWorkFileAutoSaveMinutes->setText("11");
    QTest::mouseClick(form.btnSetAutoSave, Qt::LeftButton);
    // The block closes the first window pair, so the second one below has only the store to learn
    // the values from.
    ASSERT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
  }
  const std::pair<const char*, const char*> stored[] = {{"WorkFileAutoSaveHours", "2"},
                                                        {"WorkFileAutoSaveMinutes", "7"},
                                                        {"BackupWorkFileAutoSaveHours", "3"},
                                                        {"BackupWorkFileAutoSaveMinutes", "11"}};
  for (const auto& [name, value] : stored)
    EXPECT_EQ(Store().value(name).toString(), value) << name;
  // Read back by the next start.
  TJEXMain main;
  TfrmAutoSave form(main);
  main.LoadAutoSaveSettings();
  EXPECT_EQ(form.edWorkFileAutoSaveHours->text(), "2");
  EXPECT_EQ(form.edWorkFileAutoSaveMinutes->text(), "7");
  EXPECT_EQ(form.edBackupWorkFileAutoSaveHours->text(), "3");
  EXPECT_EQ(form.edBackupWorkFileAutoSaveMinutes->text(), "11");
  // 7200000 + 420000 = 7620000 ms for the project, and 10800000 + 660000 = 11460000 ms for the
  // backup.
  EXPECT_EQ(main.trAutoSave->interval(), 2 * 3600000 + 7 * 60000);
  EXPECT_EQ(main.trAutoSaveBackup->interval(), 3 * 3600000 + 11 * 60000);
}

TEST_F(AutoSaveTest, TheBusyGuardSkipsATimerOnlyWhileATimedBackupRuns) {
  // Both outcomes are run because the guard has to be released on the failing path too; if it
  // stayed set, later turns would be skipped as well.
  for (const bool backupFails : {false, true}) {
    TJEXMain main;
    OpenChangedProject(main);
    QDir().mkpath(Path("folder"));
    // A path that names a folder is refused, which gives the failing backup and its one message.
    main.AutoSave.LocateBackupWorkFiles = backupFails ? Path("folder") : Path("bk/b.jex");
    // The auto-save falls due while the backup paints its progress window: it waits its turn.
    main.trAutoSave->start(0);
    main.trAutoSaveBackupTimer();
    // Stopped right after the backup returns and before events are handled again, so a cleared
    // flag could only come from a save nested in the backup.
    main.trAutoSave->stop();
    EXPECT_TRUE(main.Project().IsModified()) << "an auto-save ran inside the backup";
    EXPECT_EQ(QFileInfo::exists(Path("bk/b_Not.dat")), !backupFails);
    EXPECT_EQ(Prompts.Messages.size(), backupFails ? 1 : 0);
    // Once the backup is over, the next turn saves.
    main.trAutoSaveTimer();
    EXPECT_FALSE(main.Project().IsModified()) << (backupFails ? "after a failed backup" : "after a backup");
    Prompts.Messages.clear();
    QDir(Path("proj")).removeRecursively();
    QDir(Path("bk")).removeRecursively();
  }
}
