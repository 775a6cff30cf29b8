// Opening, replacing and closing projects without losing work: a project never saved gets a
// name before it is written, a recent project that is gone closes nothing, and two running
// copies do not open the same project unawares.
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "LockHolderProcess.h"
#include "ProjectLock.h"
#include "ShellTestSupport.h"
#include "adpMRU.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>

namespace {
// Runs the open, new, save and close commands of the main window on project files in the test's
// folder and checks what is left on disk, in memory and in the lock files. Questions and file
// dialogs take their answers from queues, which must be filled before the command; what was asked
// is recorded and cleared between cases. Settings and files outlive a window, so cases that need a
// fresh start remove them first. Another running copy is played by a lock held elsewhere: a lock
// object in this process, or a separate process.
const QString ModifiedQuestion = QStringLiteral(" is modified. Save before closing?");

class ProjectSafetyTest : public ShellTest {
protected:
  static QString FileName(const TJEXMain& m) { return QString::fromStdString(m.Project().FileName()); }
  // Adding an empty note marks the project modified and raises the note count by one, so a sample
  // project of three notes then has four.
  static void Touch(TJEXMain& m) { m.Project().AddNote(TNote()); }
  // Delivers only the event, which starts out accepted, so false means that the window refused it.
  // The window is not hidden or destroyed by this and can be used afterwards.
  static bool Close(TJEXMain& m) {
    QCloseEvent e;
    QCoreApplication::sendEvent(&m, &e);
    return e.isAccepted();
  }
  // Tells that a lock file is there, not who holds it; where that matters the tests ask a second
  // process.
  static bool LockExists(const QString& project) { return QFile::exists(TProjectLock::LockFileName(project)); }
  // The folder's files (the hidden lock files aside) with a digest of their bytes.
  QMap<QString, QByteArray> Snapshot() const {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(Dir.path()).entryInfoList(QDir::Files)) {
      QFile file(f.filePath());
      if (file.open(QIODevice::ReadOnly))
        files[f.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
    }
    // Two equal maps mean the same names with the same bytes. A file added, removed or changed
    // shows up; a new time stamp alone does not.
    return files;
  }
  // The names are a parameter because a project can be reported under two headers when both use
  // the same data files.
  static QString OpenElsewhere(const QString& names) {
    return names + " is open in another running copy of JEX.\n"
                   "Saving here would replace what that copy has open, and its next save would replace what is "
                   "saved here.\n\n"
                   "Save under another name, or close the project in the other copy first.";
  }
};
} // namespace

TEST_F(ProjectSafetyTest, ANewProjectHasNothingToSave) {
  // The settings name no last project here, so a fresh one is opened.
  TJEXMain main;
  main.OpenLastProject();
  EXPECT_FALSE(main.Project().IsModified());
  EXPECT_TRUE(Close(main));
  Prompts.Answers = {TPrompter::Yes};
  main.FileNewClick();
  // A fresh project is not empty: it starts with three relations, which must not count as a
  // change.
  EXPECT_EQ(main.Project().RelationCount(), 3);
  EXPECT_FALSE(main.Project().IsModified());
  // New, then Open at once: no question about the empty project.
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  // Whatever New asked is dropped, so the check below is about Open alone.
  Prompts.Messages.clear();
  Prompts.FileAnswers = {plan};
  main.FileOpenClick();
  EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
  EXPECT_EQ(FileName(main), plan);
}

TEST_F(ProjectSafetyTest, YesOnANeverSavedProjectAsksForAName) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  // An earlier project called Noname in the current folder must survive.
  WriteFile(Path("Noname.jex"), "earlier");
  struct Case {
    const char* Command;
    std::function<bool(TJEXMain&)> Run; // true when the command went on
    std::deque<TPrompter::Button> Answers;
  } cases[] = {
      {"Close", [](TJEXMain& m) { return Close(m); }, {TPrompter::Yes}},
      {"New",
       [](TJEXMain& m) {
         // New puts another container in place of the old one, so a changed address shows that the
         // command went on.
         TContainer* before = &m.Project();
         m.FileNewClick();
         return &m.Project() != before;
       },
       {TPrompter::Yes}},
      {"Open",
       [](TJEXMain& m) {
         m.FileOpenClick();
         // The sample has three notes and the touched project one, so three can only mean that the
         // sample was opened.
         return m.Project().NoteCount() == 3;
       },
       {TPrompter::Yes}},
      {"Recent",
       [&](TJEXMain& m) {
         m.adpMRU1Click(plan);
         return m.Project().NoteCount() == 3;
       },
       {TPrompter::Yes}},
  };
  // Every command runs twice, first with the save dialog cancelled and then with a name given.
  // Cancelling must stop the whole command, not just the save.
  for (const bool named : {false, true}) {
    for (const Case& c : cases) {
      // The command and a 0 or 1 are part of the name, as in Open-1.jex, so no case finds a file
      // that another one saved.
      const QString target = Path(QString("%1-%2.jex").arg(c.Command).arg(named));
      QSettings("Dorvane", "JEX").remove("LastProject"); // each case starts as a first run
      TJEXMain main;
      main.OpenLastProject();
      Touch(main);
      Prompts.Messages.clear();
      Prompts.FileRequests.clear();
      Prompts.Answers = c.Answers;
      // The save dialog comes first; Open's own dialog picks the project after it.
      Prompts.FileAnswers = {named ? target : QString(), plan};
      const bool wentOn = c.Run(main);
      const QString where = QString("%1, %2").arg(c.Command, named ? "named" : "cancelled");
      // Stops here if no dialog came, since the lines below read the first request.
      ASSERT_FALSE(Prompts.FileRequests.isEmpty()) << where.toStdString() << ": no save dialog";
      EXPECT_TRUE(Prompts.FileRequests[0].OverwritePrompt) << where.toStdString();
      EXPECT_EQ(Prompts.FileRequests[0].DefaultExt, "jex") << where.toStdString();
      EXPECT_EQ(wentOn, named) << where.toStdString();
      EXPECT_EQ(QFile::exists(target), named) << where.toStdString();
      // Noname.jex is the name a project carries before its first save, so a save without asking
      // would have overwritten this file.
      EXPECT_EQ(ReadFile(Path("Noname.jex")), "earlier") << where.toStdString();
      // After a cancel the one note is still there and still counts as unsaved.
      if (!named) {
        EXPECT_TRUE(main.Project().IsModified()) << where.toStdString();
        EXPECT_EQ(main.Project().NoteCount(), 1) << where.toStdString();
      }
    }
  }
}

TEST_F(ProjectSafetyTest, ARecentProjectThatIsGoneClosesNothing) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  const QString gone = Path("Gone.jex");
  TJEXMain main;
  main.OpenProject(plan);
  Touch(main);
  // Both projects are put in the list, so that the check at the end can tell removing the missing
  // one from emptying the list.
  main.adpMRU1->AddFile(gone);
  main.adpMRU1->AddFile(plan);
  TContainer* before = &main.Project();
  main.adpMRU1Click(gone);
  // Exactly one message also means that the save question was not asked, although the open project
  // is modified: the missing file is noticed before anything is closed.
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_TRUE(Prompts.Messages[0].Text.contains(QDir::toNativeSeparators(gone))) << Prompts.Messages[0].Text.toStdString();
  EXPECT_FALSE(Prompts.Messages[0].Text.contains(".dat")) << "the message speaks of a data file";
  EXPECT_EQ(&main.Project(), before);
  // Three notes of the sample and the one added by the test.
  EXPECT_EQ(main.Project().NoteCount(), 4);
  EXPECT_TRUE(main.Project().IsModified());
  EXPECT_EQ(FileName(main), plan);
  EXPECT_EQ(main.adpMRU1->Entries(), QStringList{plan});
}

TEST_F(ProjectSafetyTest, OnlyProjectsThatOpenedAreListed) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  const QString broken = WriteSampleProject(Path("Broken.jex"));
  // The header stays good and only the notes file is damaged, so the failure comes in the middle
  // of loading and not when the project is looked up.
  WriteFile(Path("Broken_Not.dat"), "garbage\xFF\xFFnot a number\r\n");
  {
    TJEXMain main;
    main.OpenLastProject();
    Prompts.FileAnswers = {broken};
    main.FileOpenClick();
    // A failed open leaves a project under the unsaved name and not one half loaded under the
    // broken file's name.
    EXPECT_EQ(FileName(main), "Noname.jex");
    EXPECT_TRUE(main.adpMRU1->Entries().isEmpty());
  }
  struct Case {
    const char* How;
    bool CommandLine;
    QString File;
    // What the list must hold afterwards. A project given on the command line is entered if it
    // opens; one reopened as the last project is not entered at all.
    QStringList Listed;
  } cases[] = {
      {"command line", true, plan, {plan}},
      {"command line, broken", true, broken, {}},
      {"last project", false, plan, {}},
  };
  for (const Case& c : cases) {
    // Clears everything, since the window before may have left a last project or a list that would
    // change this case.
    QSettings("Dorvane", "JEX").clear();
    TJEXMain main;
    if (c.CommandLine)
      main.SetStartFile(c.File);
    else
      QSettings("Dorvane", "JEX").setValue("LastProject", c.File);
    main.OpenLastProject();
    EXPECT_EQ(main.adpMRU1->Entries(), c.Listed) << c.How;
  }
}

TEST_F(ProjectSafetyTest, AProjectOpenInAnotherCopyOpensOnlyWhenTheUserSaysSo) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  const QString question = QStringLiteral("Plan.jex is already open in another running copy of JEX.\n"
                                          "This copy can save it only under another name while the other has it open.\n\n"
                                          "Open it anyway?");
  struct Case {
    const char* Entry;
    std::function<void(TJEXMain&)> Run;
    TPrompter::Button Answer;
  } cases[] = {
      {"Open", [](TJEXMain& m) { m.FileOpenClick(); }, TPrompter::Cancel},
      {"Open", [](TJEXMain& m) { m.FileOpenClick(); }, TPrompter::Yes},
      {"Recent", [&](TJEXMain& m) { m.adpMRU1Click(plan); }, TPrompter::Cancel},
      {"Recent", [&](TJEXMain& m) { m.adpMRU1Click(plan); }, TPrompter::Yes},
      {"Start", [&](TJEXMain& m) { m.SetStartFile(plan); m.OpenLastProject(); }, TPrompter::Cancel},
      {"Start", [&](TJEXMain& m) { m.SetStartFile(plan); m.OpenLastProject(); }, TPrompter::Yes},
  };
  // The other copy's lock.
  QLockFile other(TProjectLock::LockFileName(plan));
  // A wait of zero fails at once if the lock is taken. QLockFile refuses a second lock object even
  // within one process, so this one can stand for the other copy.
  ASSERT_TRUE(other.tryLock(0));
  for (const Case& c : cases) {
    const bool yes = c.Answer == TPrompter::Yes;
    const bool start = QString(c.Entry) == "Start";
    TJEXMain main;
    if (!start) {
      // A project of the user's own is open already.
      TNote mine;
      mine.Caption = "mine";
      main.Project().AddNote(mine);
      // With the note still counted as a change, a save question could come as well, and exactly
      // one message is expected below.
      main.Project().SetModified(false);
    }
    // The address of the open project, to tell later whether it was kept or replaced by an equal
    // one.
    TContainer* before = &main.Project();
    Prompts.Messages.clear();
    Prompts.Answers = {c.Answer};
    // Used by Open alone; the other two ways in get the path directly.
    Prompts.FileAnswers = {plan};
    c.Run(main);
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.Entry;
    EXPECT_EQ(Prompts.Messages[0].Text, question) << c.Entry;
    EXPECT_EQ(Prompts.Messages[0].MessageButtons, TPrompter::Yes | TPrompter::Cancel) << c.Entry;
    EXPECT_EQ(Prompts.Messages[0].DefaultButton, TPrompter::Cancel) << c.Entry << ": Enter does not open it";
    if (yes) {
      // After a Yes the project opens in full, but without a lock of its own, as the check at the
      // end of the round shows.
      EXPECT_EQ(FileName(main), plan) << c.Entry;
      EXPECT_EQ(main.Project().NoteCount(), 3) << c.Entry;
    } else if (start) {
      // Nothing opened: a fresh project.
      EXPECT_EQ(main.Project().NoteCount(), 0) << c.Entry;
      // The three relations mark it as a proper new project and not just an empty container.
      EXPECT_EQ(main.Project().RelationCount(), 3) << c.Entry;
      EXPECT_EQ(QFileInfo(FileName(main)).fileName(), "Noname.jex");
    } else {
      EXPECT_EQ(&main.Project(), before) << c.Entry << ": the open project was closed";
      EXPECT_EQ(main.Project().NoteCount(), 1) << c.Entry;
    }
    // The other copy's lock is never taken or removed.
    EXPECT_EQ(main.ProjectLock(), nullptr) << c.Entry;
  }
  // Six windows have come and gone by now, and none of them may have released a lock that was not
  // theirs on its way out.
  EXPECT_TRUE(other.isLocked());
  EXPECT_TRUE(LockExists(plan));
}

TEST_F(ProjectSafetyTest, TheLockFollowsTheOpenProjectAndAnAbandonedOneIsTakenOver) {
  const QString a = WriteSampleProject(Path("A.jex"));
  const QString b = WriteSampleProject(Path("B.jex"));
  // A lock left by a copy that has ended (its process is gone).
  {
    QFile f(TProjectLock::LockFileName(a));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines are the process number, the program and the machine, as QLockFile writes them. The
    // machine must be this one: only here can it be found out that the process has ended.
    f.write("999999999\njexdesk\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  {
    TJEXMain main;
    Prompts.FileAnswers = {a};
    main.FileOpenClick();
    // The abandoned lock is taken over without a word, so no question may appear.
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
    ASSERT_NE(main.ProjectLock(), nullptr);
    EXPECT_TRUE(main.ProjectLock()->IsFor(a));
    // Opening it again is no second copy.
    main.adpMRU1Click(a);
    // The window's own lock on A must not be mistaken for that of another copy.
    EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(LockExists(a));

    // Changing projects gives up the old lock and takes the new one, so another copy can open A
    // from here on.
    main.adpMRU1Click(b);
    EXPECT_FALSE(LockExists(a));
    EXPECT_TRUE(LockExists(b));

    // Saved under another name, the project takes its lock along.
    const QString c = Path("C.jex");
    Prompts.FileAnswers = {c};
    main.FileSaveAsClick();
    EXPECT_EQ(FileName(main), c);
    // The lock of the old name must go as well, or B would stay blocked although nobody has it
    // open.
    EXPECT_FALSE(LockExists(b));
    EXPECT_TRUE(LockExists(c));

    Prompts.Answers = {TPrompter::Yes};
    main.FileNewClick();
    EXPECT_FALSE(LockExists(c));
    // A new project has no file yet, so there is nothing to lock.
    EXPECT_EQ(main.ProjectLock(), nullptr);

    main.adpMRU1Click(a);
    EXPECT_TRUE(LockExists(a));
    // The window object still exists after this, so the lock has to be given up by the closing
    // itself and not by the destructor.
    EXPECT_TRUE(Close(main));
    EXPECT_FALSE(LockExists(a)) << "closing the window releases the project";
  }
  {
    // Here the window gets no close event; it is destroyed at the end of the block, and that alone
    // has to release the lock.
    TJEXMain main;
    main.adpMRU1Click(b);
    EXPECT_TRUE(LockExists(b));
  }
  EXPECT_FALSE(LockExists(b)) << "the program's end releases the project";
}

TEST_F(ProjectSafetyTest, SaveAsOntoAProjectAnotherCopyHasOpenIsRefused) {
  const QString mine = WriteSampleProject(Path("Mine.jex"));
  const QString theirs = WriteSampleProject(Path("Theirs.jex"));
  TJEXMain main;
  main.adpMRU1Click(mine);
  Touch(main);
  const struct {
    const char* Target;
    const char* Names;
  } cases[] = {
      {"Theirs.jex", "Theirs.jex"},
      // Another name for the same data files is the same project.
      {"Theirs.v2.jex", "Theirs.v2.jex (or Theirs.jex, which uses the same data files)"},
      {"Theirs.old.v3.jex", "Theirs.old.v3.jex (or Theirs.jex, which uses the same data files)"},
  };
  {
    // A real second process, which says "locked" when it got the lock and "held" when somebody
    // else has it. The lock lasts until the end of the block.
    TLockHolderProcess other(theirs);
    ASSERT_EQ(other.State(), "locked");
    for (const auto& c : cases) {
      // Taken anew for each name, so a file written by one case is not blamed on the next.
      const auto before = Snapshot();
      Prompts.Messages.clear();
      Prompts.FileRequests.clear();
      // The dialog comes back for another name; then it is cancelled.
      Prompts.FileAnswers = {Path(c.Target), QString()};
      main.FileSaveAsClick();
      ASSERT_EQ(Prompts.Messages.size(), 1) << c.Target << ": " << Prompts.MessageTexts().join('|').toStdString();
      // A name with its own header file is reported alone. Another name for the same data files is
      // reported together with the header already there, so that the user recognises the project.
      EXPECT_EQ(Prompts.Messages[0].Text, OpenElsewhere(c.Names));
      EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Warning);
      ASSERT_EQ(Prompts.FileRequests.size(), 2) << c.Target;
      // The second dialog starts from the refused name, so the user can change it instead of
      // typing it again.
      EXPECT_EQ(Prompts.FileRequests[1].FileName, c.Target);
      EXPECT_EQ(Snapshot(), before) << c.Target << ": something was written";
      EXPECT_EQ(FileName(main), mine) << c.Target;
      EXPECT_EQ(main.windowTitle(), "JEX - Mine.jex");
      EXPECT_TRUE(main.Project().IsModified()) << c.Target;
      // A refused Save As must not cost the window the lock on the project it still has open.
      ASSERT_NE(main.ProjectLock(), nullptr);
      EXPECT_TRUE(main.ProjectLock()->IsFor(mine));
    }
  }
  // A copy on another machine (a shared folder) is never found to have ended: the message says
  // how to free the project.
  {
    // The block closes the file, so the text is on disk before Save As reads it.
    QFile f(TProjectLock::LockFileName(theirs));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same process number as a dead one on this machine, but with another machine's name it
    // cannot be checked from here, so the lock has to be respected.
    f.write("999999999\njexdesk\nelsewhere.example\n");
  }
  Prompts.Messages.clear();
  Prompts.FileAnswers = {Path("Theirs.jex"), QString()};
  main.FileSaveAsClick();
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(Prompts.Messages[0].Text,
            OpenElsewhere("Theirs.jex") + "\n\nThe copy that has it open runs on elsewhere.example. If it is no "
                                          "longer running there, delete " +
                QDir::toNativeSeparators(TProjectLock::LockFileName(theirs)) + " to free the project.");
  // Does what the message told the user to do; without it the next save would be refused too.
  ASSERT_TRUE(QFile::remove(TProjectLock::LockFileName(theirs)));
  // The other copy has closed it: Save As goes ahead (over Theirs.jex's data files only when
  // the user says so), and the project's lock goes with it, to every name of its data files.
  Prompts.Messages.clear();
  // Answers the question about shared data files: Theirs.jex is still there and reads the files
  // that Theirs.v2.jex is about to write.
  Prompts.Answers = {TPrompter::Yes};
  Prompts.FileAnswers = {Path("Theirs.v2.jex")};
  main.FileSaveAsClick();
  ASSERT_EQ(Prompts.Messages.size(), 1) << Prompts.MessageTexts().join('|').toStdString();
  EXPECT_EQ(FileName(main), Path("Theirs.v2.jex"));
  EXPECT_FALSE(main.Project().IsModified());
  EXPECT_FALSE(LockExists(mine));
  // Asked from a second process, since a lock file that exists does not prove that the lock is
  // held. Theirs.new.jex has no file at all and is still blocked, because the lock goes by the
  // data files; Mine.jex is free again.
  EXPECT_EQ(TLockHolderProcess(theirs).State(), "held");
  EXPECT_EQ(TLockHolderProcess(Path("Theirs.new.jex")).State(), "held");
  EXPECT_EQ(TLockHolderProcess(mine).State(), "locked");
}

TEST_F(ProjectSafetyTest, AProjectOpenedBesideAnotherCopyIsSavedOnlyOnceTheOtherHasClosedIt) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  // The data files are named after the part before the first dot, so this second header shares
  // those of Plan.jex.
  WriteSampleProject(Path("Plan.v2.jex"));
  TLockHolderProcess other(plan);
  ASSERT_EQ(other.State(), "locked");
  TJEXMain main;
  // Opened under the other name of its data files, after the warning.
  Prompts.Answers = {TPrompter::Yes};
  main.adpMRU1Click(Path("Plan.v2.jex"));
  ASSERT_EQ(Prompts.Messages.size(), 1);
  EXPECT_EQ(Prompts.Messages[0].Text, "Plan.v2.jex (or Plan.jex, which uses the same data files) is already open in "
                                      "another running copy of JEX.\n"
                                      "This copy can save it only under another name while the other has it open.\n\n"
                                      "Open it anyway?");
  // Opening went ahead in full; what is missing is only the lock, and that decides about every
  // save below.
  ASSERT_EQ(main.Project().NoteCount(), 3);
  EXPECT_EQ(main.ProjectLock(), nullptr);
  Touch(main);
  // Taken after opening and before the attempts to save, all three of which must leave the folder
  // like this.
  const auto before = Snapshot();
  const QString refused = OpenElsewhere("Plan.v2.jex (or Plan.jex, which uses the same data files)");
  const struct {
    const char* Command;
    std::function<void()> Run;
  } cases[] = {
      {"Save", [&] { main.FileSaveClick(); }},
      {"auto-save", [&] { main.trAutoSaveTimer(); }},
      {"Close, Yes", [&] {
         // The Yes goes to the save question. The save is then refused, and the close has to be
         // refused with it, or the changes would be lost.
         Prompts.Answers = {TPrompter::Yes};
         EXPECT_FALSE(Close(main)) << "the close goes on without the changes";
       }},
  };
  for (const auto& c : cases) {
    Prompts.Messages.clear();
    c.Run();
    ASSERT_FALSE(Prompts.Messages.isEmpty()) << c.Command;
    // The last message, because the close asks its save question before the refusal comes.
    EXPECT_EQ(Prompts.Messages.last().Text, refused) << c.Command;
    EXPECT_EQ(Snapshot(), before) << c.Command << ": something was written";
    EXPECT_TRUE(main.Project().IsModified()) << c.Command;
  }
  // The window is not told about this; the next save has to try for the lock again and finds it
  // free.
  other.Release();
  Prompts.Messages.clear();
  main.FileSaveClick();
  EXPECT_TRUE(Prompts.Messages.isEmpty()) << Prompts.MessageTexts().join('|').toStdString();
  EXPECT_FALSE(main.Project().IsModified());
  ASSERT_NE(main.ProjectLock(), nullptr);
  // The project was opened as Plan.v2.jex, and its lock still answers for Plan.jex, as both stand
  // for the same data files.
  EXPECT_TRUE(main.ProjectLock()->IsFor(plan));
}

TEST_F(ProjectSafetyTest, SavingUnderANameWhoseDataFilesBelongToAnotherProjectAsksFirst) {
  const struct {
    const char* Target;
    // Null where no question is expected. P.old.v3.jex and P.jex.jex are cut at the first dot and
    // share the files of P.jex. P_v2.jex has no dot before its ending, so its files start with
    // P_v2, and the small p makes another name as well.
    const char* Others; // headers already there that read the data files the save writes
  } cases[] = {
      {"P.v2.jex", "P.jex"},
      {"P.old.v3.jex", "P.jex"},
      {"P.jex.jex", "P.jex"},
      {"P.v3.jex", "P.jex, P.v2.jex"},
      {"Plan.jex", nullptr},
      {"P_v2.jex", nullptr},
      {"p.v2.jex", nullptr},
  };
  for (const auto& c : cases) {
    for (const TPrompter::Button answer : {TPrompter::No, TPrompter::Yes}) {
      // The round before may have saved into the folder, and a leftover header would add a name to
      // the question.
      QDir(Dir.path()).removeRecursively();
      QDir().mkpath(Dir.path());
      WriteSampleProject(Path("P.jex"));
      // A null pointer becomes an empty string here, so the cases without a question simply get no
      // second header.
      if (QString(c.Others).contains("P.v2.jex"))
        WriteSampleProject(Path("P.v2.jex"));
      const QString target = Path(c.Target);
      const std::string where = std::string(c.Target) + (answer == TPrompter::Yes ? ", Yes" : ", No");
      // A project of its own, never saved: Save asks for the name.
      QSettings("Dorvane", "JEX").remove("LastProject");
      TJEXMain main;
      main.OpenLastProject();
      Touch(main);
      const auto before = Snapshot();
      Prompts.Messages.clear();
      Prompts.FileRequests.clear();
      Prompts.Answers = {answer};
      // After a No the dialog comes back and takes the empty name, which cancels it. After a Yes
      // the first name is enough and the second stays unused.
      Prompts.FileAnswers = {target, QString()};
      main.FileSaveClick();
      if (!c.Others) {
        EXPECT_TRUE(Prompts.Messages.isEmpty()) << where << ": " << Prompts.MessageTexts().join('|').toStdString();
        EXPECT_FALSE(main.Project().IsModified()) << where;
        // No question was asked, so the answer had no effect and the save must have gone through
        // in both rounds.
        continue;
      }
      ASSERT_EQ(Prompts.Messages.size(), 1) << where;
      EXPECT_EQ(Prompts.Messages[0].Text, QString("The data files of %1 (P_Sht.dat, P_Not.dat and four more) are also "
                                                  "those of %2 in this folder: saving %1 replaces what %2 holds.\n\n"
                                                  "Replace them?")
                                              .arg(c.Target, c.Others));
      EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Confirmation);
      EXPECT_EQ(Prompts.Messages[0].MessageButtons, TPrompter::Yes | TPrompter::No);
      // Pressing Enter must not replace the other project's data.
      EXPECT_EQ(Prompts.Messages[0].DefaultButton, TPrompter::No);
      if (answer == TPrompter::No) {
        // Back to the dialog, cancelled there: nothing written, the project as it was.
        EXPECT_EQ(Prompts.FileRequests.size(), 2) << where;
        EXPECT_EQ(Snapshot(), before) << where;
        EXPECT_EQ(QFileInfo(FileName(main)).fileName(), "Noname.jex") << where;
        EXPECT_TRUE(main.Project().IsModified()) << where;
      } else {
        // A Yes must not bring up the dialog again.
        EXPECT_EQ(Prompts.FileRequests.size(), 1) << where;
        EXPECT_EQ(FileName(main), target) << where;
        EXPECT_FALSE(main.Project().IsModified()) << where;
        // P.jex now reads what was saved: one note, not its own three.
        TContainer p;
        // Loaded into a container of its own, so the count comes from the files and not from the
        // window. The header P.jex is the old one, but the notes file it points to has been
        // replaced.
        p.LoadProject(Path("P.jex").toStdString());
        EXPECT_EQ(p.NoteCount(), 1) << where;
      }
    }
  }
}
