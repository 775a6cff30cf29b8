// The project lifecycle of the main window, driven through the test prompter.
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "StartForm.h"
#include "ShellTestSupport.h"
#include "adpMRU.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTest>

namespace {
// A test queues its replies in Prompts.Answers, FileAnswers and InputAnswers before it runs a
// command, then reads what was asked from Messages, FileRequests and Inputs. Those records build
// up over the commands of a test, so they are cleared where a later step counts them from zero.
class LifecycleTest : public ShellTest {
protected:
  // Keeps the container's order, so one comparison checks the number, the order and the text of
  // the relation types.
  static QStringList RelationCaptions(const TContainer& c) {
    QStringList out;
    for (int i = 0; i < c.RelationCount(); ++i)
      out << QString::fromStdString(c.Relation(i)->Caption());
    return out;
  }
  static QString FileName(const TJEXMain& m) { return QString::fromStdString(m.Project().FileName()); }
  // Makes the open project modified without changing what a question is about.
  static void Touch(TJEXMain& m) { m.Project().AddNote(TNote()); }
  // Sends the event directly instead of calling close(), so Qt itself neither hides nor deletes
  // the window and it can be closed again. A QCloseEvent starts out accepted; the window has to
  // ignore it to refuse.
  static bool Close(TJEXMain& m) {
    QCloseEvent e;
    QCoreApplication::sendEvent(&m, &e);
    return e.isAccepted();
  }
};

// Follows the project's file name in the question, so tests put the expected name in front of it.
const QString ModifiedQuestion = QStringLiteral(" is modified. Save before closing?");
} // namespace

TEST_F(LifecycleTest, FirstStartMakesANewProjectWithTheThreeRelationTypes) {
  TJEXMain main;
  main.OpenLastProject();
  EXPECT_EQ(RelationCaptions(main.Project()), QStringList({"leads to", "consists of", "assumes"}));
  // Nothing was edited yet: nothing to save.
  EXPECT_FALSE(main.Project().IsModified());
  // At the first start the name carries the current folder, while FileNewClick leaves the bare
  // "Noname.jex".
  EXPECT_EQ(FileName(main), QDir::current().filePath("Noname.jex"));
  EXPECT_EQ(main.windowTitle(), "JEX - Noname.jex");
  EXPECT_TRUE(Prompts.Messages.isEmpty());
}

TEST_F(LifecycleTest, LastProjectOpensAtStartAndACommandLineProjectWins) {
  QDir().mkdir(Path("work"));
  const QString plan = WriteSampleProject(Path("work/Plan.jex"));
  const QString other = WriteSampleProject(Path("Other.jex"));
  // Stands in for an earlier session: the main window looks up the project to reopen under this
  // key.
  QSettings("Dorvane", "JEX").setValue("LastProject", plan);
  {
    TJEXMain main;
    main.OpenLastProject();
    EXPECT_EQ(main.Project().SheetCount(), 2);
    EXPECT_EQ(main.Project().NoteCount(), 3);
    EXPECT_FALSE(main.Project().IsModified());
    EXPECT_EQ(main.windowTitle(), "JEX - Plan.jex");
    // Opening a project also makes its folder the current one.
    EXPECT_EQ(QDir::currentPath(), Path("work"));
  }
  // A second window, made after the first is gone. The start file has to win over the remembered
  // Plan.jex and then be remembered in its place.
  TJEXMain main;
  main.SetStartFile(other);
  main.OpenLastProject();
  EXPECT_EQ(main.windowTitle(), "JEX - Other.jex");
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), other);
}

// The comparison is case-sensitive and looks at the name without its folder: "sub/Noname.jex"
// asks, "noname.jex" is written straight away.
TEST_F(LifecycleTest, OnlyTheExactNameNonameAsksForAFileName) {
  struct Case {
    const char* Name;
    bool Asks;
  } cases[] = {{"Noname.jex", true}, {"noname.jex", false}, {"sub/Noname.jex", true}, {"Plan.jex", false}};
  // The folder has to exist, so that a missing file in the sub case comes from the cancelled
  // dialog and not from a failed write.
  QDir().mkdir(Path("sub"));
  for (const Case& c : cases) {
    TJEXMain main;
    main.Project().SetFileName(QFile::encodeName(Path(c.Name)).toStdString());
    Touch(main);
    Prompts.FileRequests.clear();
    main.FileSaveClick(); // the dialog is cancelled
    EXPECT_EQ(Prompts.FileRequests.size(), c.Asks ? 1 : 0) << c.Name;
    // Asking and saving exclude each other here: a name that asks ends in a cancelled dialog, so
    // there is no file and the changes remain. "Noname.jex" is checked before "noname.jex" is
    // written, which keeps the two apart even where file names ignore case.
    EXPECT_EQ(QFile::exists(Path(c.Name)), !c.Asks) << c.Name;
    EXPECT_EQ(main.Project().IsModified(), c.Asks) << c.Name;
  }
  // The save dialog proposes the current name in its folder.
  TJEXMain main;
  main.Project().SetFileName(QFile::encodeName(Path("sub/Noname.jex")).toStdString());
  Prompts.FileRequests.clear();
  main.FileSaveClick();
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  const auto& r = Prompts.FileRequests[0];
  // The folder is proposed with its trailing slash, apart from the file name.
  EXPECT_EQ(r.InitialDir, Path("sub") + "/");
  EXPECT_EQ(r.FileName, "Noname.jex");
  EXPECT_EQ(r.Filter, "JEX Projects (*.jex)|*.jex|All files (*)|*");
  EXPECT_EQ(r.DefaultExt, "jex");
  EXPECT_TRUE(r.OverwritePrompt && r.CreatePrompt && r.PathMustExist);
}

// Each command runs on a modified project and gets Cancel. It must leave the same project with the
// same notes, still modified, and must not go on to a file dialog.
TEST_F(LifecycleTest, CancelInTheModifiedQuestionStopsEveryCommand) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  struct Case {
    const char* Command;
    std::function<void(TJEXMain&)> Run;
    std::deque<TPrompter::Button> Answers;
    QString Lead = {}; // the command's own question, in the same box
  } cases[] = {
      {"New", [](TJEXMain& m) { m.FileNewClick(); }, {TPrompter::Cancel},
       "Are you sure you want to start a new project ?\n"},
      {"Open", [](TJEXMain& m) { m.FileOpenClick(); }, {TPrompter::Cancel}},
      {"Import", [](TJEXMain& m) { m.ImportClick(); }, {TPrompter::Cancel}},
      {"Recent", [&](TJEXMain& m) { m.adpMRU1Click(plan); }, {TPrompter::Cancel}},
      {"Close", [](TJEXMain& m) { EXPECT_FALSE(Close(m)); }, {TPrompter::Cancel}},
  };
  for (const Case& c : cases) {
    TJEXMain main;
    main.OpenLastProject();
    Touch(main);
    // The address tells whether the project object was replaced; the note count alone would miss a
    // swap for a similar one.
    TContainer* before = &main.Project();
    const int notes = main.Project().NoteCount();
    Prompts.Messages.clear();
    Prompts.FileRequests.clear();
    // A usable file is kept ready, so a command that wrongly carried on would really load it and
    // change the project.
    Prompts.FileAnswers = {plan};
    Prompts.Answers = c.Answers;
    c.Run(main);
    EXPECT_EQ(&main.Project(), before) << c.Command;
    EXPECT_EQ(main.Project().NoteCount(), notes) << c.Command;
    EXPECT_TRUE(main.Project().IsModified()) << c.Command;
    EXPECT_TRUE(Prompts.FileRequests.isEmpty()) << c.Command << ": a file dialog was shown";
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.Command << ": one question, not two in a row";
    // For New the box reads "Are you sure you want to start a new project ?", a line break, then
    // the file name and the modified question. The other commands have an empty lead.
    EXPECT_EQ(Prompts.Messages.last().Text, c.Lead + FileName(main) + ModifiedQuestion) << c.Command;
    EXPECT_EQ(Prompts.Messages.last().MessageButtons, TPrompter::Yes | TPrompter::No | TPrompter::Cancel);
  }
}

TEST_F(LifecycleTest, NewAsksFirstAndStartsClean) {
  TJEXMain main;
  main.OpenLastProject();
  // With nothing to save, the question is a plain one about starting anew, and No leaves the
  // project open.
  Prompts.Answers = {TPrompter::No};
  main.FileNewClick();
  EXPECT_EQ(Prompts.MessageTexts(), QStringList({"Are you sure you want to start a new project ?"}));
  EXPECT_EQ(main.Project().RelationCount(), 3);

  Prompts.Answers = {TPrompter::Yes};
  // The address is taken before the command because the command replaces the project object.
  // Comparing the two relies on the new object being made while the old one still exists, since
  // freed memory can be handed out again.
  TContainer* before = &main.Project();
  main.FileNewClick();
  EXPECT_NE(&main.Project(), before);
  EXPECT_EQ(FileName(main), "Noname.jex");
  EXPECT_EQ(main.windowTitle(), "JEX - Noname.jex");
  EXPECT_EQ(RelationCaptions(main.Project()), QStringList({"leads to", "consists of", "assumes"}));
  // A new project is not remembered as the last one.
  EXPECT_FALSE(QSettings("Dorvane", "JEX").contains("LastProject"));

  // With unsaved changes: one question that asks both; No drops the changes and starts anew.
  Touch(main);
  Prompts.Messages.clear();
  // No means something else here than at the start of this test. In the combined question it
  // answers whether to save, so the new project is started and the added note is lost.
  Prompts.Answers = {TPrompter::No};
  before = &main.Project();
  main.FileNewClick();
  EXPECT_EQ(Prompts.MessageTexts(),
            QStringList({"Are you sure you want to start a new project ?\nNoname.jex" + ModifiedQuestion}));
  EXPECT_NE(&main.Project(), before);
  EXPECT_FALSE(main.Project().IsModified());
}

TEST_F(LifecycleTest, OpenLoadsTheChosenProjectAndListsIt) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  TJEXMain main;
  main.OpenLastProject();
  Prompts.Answers = {TPrompter::No};
  Prompts.FileAnswers = {plan};
  main.FileOpenClick();
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  // Opening offers project files alone, whereas the save dialog also lists all files.
  EXPECT_EQ(Prompts.FileRequests[0].Filter, "JEX Projects (*.jex)|*.jex");
  EXPECT_TRUE(Prompts.FileRequests[0].FileMustExist);
  EXPECT_EQ(main.Project().SheetCount(), 2);
  EXPECT_FALSE(main.Project().IsModified());
  EXPECT_EQ(FileName(main), plan);
  EXPECT_EQ(main.windowTitle(), "JEX - Plan.jex");
  // A project chosen in the dialog enters the recent list and becomes the last project in one go.
  EXPECT_EQ(main.adpMRU1->Entries(), QStringList({plan}));
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), plan);
}

TEST_F(LifecycleTest, RecentProjectAsksAboutChangesThenOpensWithoutMovingTheList) {
  const QString a = WriteSampleProject(Path("A.jex"));
  const QString b = WriteSampleProject(Path("B.jex"));
  TJEXMain main;
  main.OpenLastProject();
  main.adpMRU1->AddFile(a);
  // The newest entry goes to the front, so the list now reads B, A.
  main.adpMRU1->AddFile(b);
  Touch(main);
  // Built before the command, because afterwards FileName gives the name of the project just
  // opened.
  const QString question = FileName(main) + ModifiedQuestion;
  Prompts.Answers = {TPrompter::No};
  main.adpMRU1Click(a);
  EXPECT_EQ(Prompts.MessageTexts(), QStringList({question}));
  EXPECT_EQ(FileName(main), a);
  // Three notes are what the sample holds; the one added by Touch went with the old project.
  EXPECT_EQ(main.Project().NoteCount(), 3);
  // Opening A from the list leaves it in second place.
  EXPECT_EQ(main.adpMRU1->Entries(), QStringList({b, a}));
}

// Starting a new project has to run in order: announce the old project while it is whole, close
// the windows that use it, detach the navigator, free it, attach the new one. The fakes and guards
// below record those steps.
TEST_F(LifecycleTest, ReplacingTheProjectFreesNoWindowStillHoldingIt) {
  TJEXMain main;
  main.OpenLastProject();
  auto* nav = new TFakeNavigator;
  main.AddMdiChild(nav);
  main.SetNavigator(nav);
  // A QPointer turns null when its object is destroyed, which is how the test sees later whether
  // the window is gone.
  QPointer<TFakeSearchWindow> search;
  TShellWindows windows;
  windows.CreateSearchWindow = [&](QWidget*) {
    search = new TFakeSearchWindow;
    // Closing the window then schedules its deletion, so a window that merely hid itself would
    // leave the pointer set and fail the test.
    search->setAttribute(Qt::WA_DeleteOnClose);
    return search.data();
  };
  main.SetShellWindows(windows);
  // Opens the search window through the factory above, which fills the guard.
  main.SearchClick(1, false);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->Project, &main.Project());
  auto* sheetWindow = new TFakeSheetWindow(main.Project().AddSheet(TSheet()));
  QPointer<QWidget> sheetGuard(sheetWindow);
  main.AddMdiChild(sheetWindow);

  TContainer* old = &main.Project();
  TContainer* announced = nullptr;
  bool searchOpenWhenAnnounced = false;
  // Runs during the replacement and notes whether the search window was still there. The
  // announcement has to come before windows are closed, so that listeners can still let go of the
  // project.
  const auto watch = QObject::connect(&main, &TJEXMain::ProjectAboutToBeReplaced, [&](TContainer* p) {
    announced = p;
    searchOpenWhenAnnounced = !search.isNull();
    // The old project is still whole here.
    EXPECT_EQ(p->RelationCount(), 3);
  });
  Prompts.Answers = {TPrompter::No};
  main.FileNewClick();
  // Deletion on close goes through deleteLater, and no event loop runs in this test, so the
  // waiting deletions are carried out by hand before the guards are read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(announced, old);
  EXPECT_TRUE(searchOpenWhenAnnounced);
  EXPECT_TRUE(search.isNull()) << "the search window outlived its project";
  EXPECT_TRUE(sheetGuard.isNull()) << "the sheet window outlived its project";
  // The navigator let go of the old project before it was freed, then got the new one.
  ASSERT_GE(nav->Attached.size(), 2);
  // The last two calls must be a null and then the new project. The size check above keeps the
  // index from going below zero.
  EXPECT_EQ(nav->Attached[nav->Attached.size() - 2], nullptr);
  EXPECT_EQ(nav->Attached.last(), &main.Project());
  // The window announces its project's end once more when it goes; these locals go first.
  QObject::disconnect(watch);
}

TEST_F(LifecycleTest, HeaderKeepsWhatElseItHolds) {
  // A header from an older format with a comment, a foreign key and a foreign section, none of
  // which the program needs itself.
  WriteFile(Path("Plan.jex"), "; my notes\r\n[JEX]\r\nVersion=6.0\r\nOwner=Ann\r\n[Print]\r\nCopies=2\r\n");
  TJEXMain main;
  main.OpenLastProject();
  main.Project().SetFileName(QFile::encodeName(Path("Plan.jex")).toStdString());
  ASSERT_TRUE(main.WriteProject(Path("Plan.jex")));
  const QString header = ReadFile(Path("Plan.jex"));
  // The first four come from the old header and must survive; the last three are what saving
  // writes. Version is replaced in place of being added, so 6.0 may not appear beside 7.0.
  for (const char* kept : {"; my notes", "Owner=Ann", "[Print]", "Copies=2", "Version=7.0", "[DEFAULTS]", "Grid=No"})
    EXPECT_TRUE(header.contains(kept)) << kept << " in\n" << header.toStdString();
  EXPECT_FALSE(header.contains("Version=6.0"));
  EXPECT_FALSE(main.Project().IsModified());
  EXPECT_EQ(main.windowTitle(), "JEX - Plan.jex");
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), Path("Plan.jex"));
  // The six data files are there.
  for (const char* suffix : {"_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk"})
    EXPECT_TRUE(QFile::exists(Path(QString("Plan%1.dat").arg(suffix)))) << suffix;

  // A project without its header opens from the data files.
  QFile::remove(Path("Plan.jex"));
  // The header file exists but is empty, so the three relation types found below can only come
  // from the data files.
  WriteFile(Path("Plan.jex"), "");
  TJEXMain again;
  EXPECT_TRUE(again.OpenProject(Path("Plan.jex")));
  EXPECT_EQ(again.Project().RelationCount(), 3);
}

TEST_F(LifecycleTest, LoadErrorKeepsThePartlyReadProjectAsNoname) {
  const QString plan = WriteSampleProject(Path("Plan.jex"));
  // Sheets are read first and stay; the notes file is broken.
  WriteFile(Path("Plan_Not.dat"), "garbage\xFF\xFFnot a number\r\n");
  TJEXMain main;
  EXPECT_FALSE(main.OpenProject(plan));
  ASSERT_EQ(Prompts.Messages.size(), 1);
  const QString text = Prompts.Messages[0].Text;
  // The text mixes line ends: a carriage return between its two sentences and a line feed before
  // the detail.
  const QString fixed = "An error occurred while loading. File may be of older version...\r"
                        "A new project (Noname.jex) will be created...\n";
  EXPECT_TRUE(text.startsWith(fixed)) << text.toStdString();
  // The error's own text follows on a line of its own.
  EXPECT_GT(text.size(), fixed.size()) << "the error's own text is missing";
  // The fixed text already ends its line, so a further line feed would leave a blank line before
  // the detail.
  EXPECT_FALSE(text.mid(fixed.size()).startsWith('\n'));
  EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Error);
  // Both sheets of the sample survive, which shows that loading stopped at the notes and did not
  // throw away what it had read.
  EXPECT_EQ(main.Project().SheetCount(), 2);
  EXPECT_EQ(FileName(main), "Noname.jex");
  EXPECT_EQ(main.windowTitle(), "JEX - Noname.jex");
  // The damaged project is not remembered, or the next start would run into the same error.
  EXPECT_FALSE(QSettings("Dorvane", "JEX").contains("LastProject"));
  // So the next save asks for a name instead of overwriting the damaged project.
  main.FileSaveClick();
  // This leans on the rule that the exact name "Noname.jex" asks for a file name.
  EXPECT_EQ(Prompts.FileRequests.size(), 1);
}

TEST_F(LifecycleTest, SaveErrorShowsTheFixedTextAndKeepsTheChanges) {
  // A folder cannot be created below a plain file, whatever rights the user has, so the save fails
  // reliably.
  WriteFile(Path("blocker"), "a file where a folder should be");
  TJEXMain main;
  main.OpenLastProject();
  Touch(main);
  const QString target = Path("blocker/sub/Plan.jex");
  EXPECT_FALSE(main.WriteProject(target));
  ASSERT_FALSE(Prompts.Messages.isEmpty());
  const QString text = Prompts.Messages.last().Text;
  EXPECT_TRUE(text.startsWith("An error occurred while trying to save the current project!\nDetailInfo: "))
      << text.toStdString();
  EXPECT_TRUE(main.Project().IsModified());
  // The failed target does not become the project's name in the caption.
  EXPECT_EQ(main.windowTitle(), "JEX - Noname.jex");

  // Yes in the modified question with a save that fails does not let the changes go.
  main.Project().SetFileName(QFile::encodeName(target).toStdString());
  Prompts.Answers = {TPrompter::Yes};
  // False tells the calling command to stop, since going on would discard changes that were not
  // written.
  EXPECT_FALSE(main.ConfirmSaveIfModified());
}

// The question comes when a sheet holds a note and its caption is exactly "New Sheet". An empty
// sheet does not ask, nor does the spelling "New sheet".
TEST_F(LifecycleTest, NewSheetNamesAreQuestionedOnSave) {
  struct Case {
    const char* Caption;
    bool Placed;
    std::deque<TPrompter::Button> Answers;
    // An empty optional is a cancelled input box, which is not the same as an empty name.
    std::optional<QString> Input;
    int Questions;
    // Cancelling the input still renames the sheet to the proposed "New sheet" with a small s, a
    // caption that, as the last case shows, no longer raises the question.
    const char* CaptionAfter;
    bool Saved;
  } cases[] = {
      {"New Sheet", true, {TPrompter::Yes}, QString("Ideas"), 1, "Ideas", true},
      {"New Sheet", true, {TPrompter::Yes}, std::nullopt, 1, "New sheet", true}, // input cancelled
      {"New Sheet", true, {TPrompter::No}, std::nullopt, 1, "New Sheet", true},
      {"New Sheet", true, {TPrompter::Cancel}, std::nullopt, 1, "New Sheet", false},
      {"New Sheet", false, {}, std::nullopt, 0, "New Sheet", true},
      {"New sheet", true, {}, std::nullopt, 0, "New sheet", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A file of its own for each case, P0.jex to P5.jex, because the test checks whether it was
    // written. The counter has moved on by then, so a failure message shows 1 for P0.jex.
    const QString file = Path(QString("P%1.jex").arg(n++));
    TJEXMain main;
    main.Project().SetFileName(QFile::encodeName(file).toStdString());
    TSheet s;
    s.Caption = c.Caption;
    TSheetItem* sheet = main.Project().AddSheet(s);
    if (c.Placed)
      main.Project().PlaceNote(main.Project().AddNote(TNote()), sheet);
    Prompts.Messages.clear();
    Prompts.Inputs.clear();
    // Cancel stops the save as a whole, while No saves under the unchanged caption.
    Prompts.Answers = c.Answers;
    Prompts.InputAnswers = {c.Input};
    main.FileSaveClick();
    EXPECT_EQ(Prompts.Messages.size(), c.Questions) << c.Caption << " " << n;
    if (c.Questions) {
      EXPECT_EQ(Prompts.Messages[0].Text, "You have put notes on a New Sheet without changing the name of the Sheet.\r"
                                          "Do you want to rename it now?");
      EXPECT_EQ(Prompts.Messages[0].MessageKind, TPrompter::Kind::Information);
    }
    const bool renamed = !c.Answers.empty() && c.Answers.front() == TPrompter::Yes;
    // The input box appears after Yes alone; No and Cancel must not open it.
    EXPECT_EQ(Prompts.Inputs, renamed ? QStringList({"New sheet name?|Prompt|New sheet"}) : QStringList()) << n;
    EXPECT_EQ(sheet->Caption(), c.CaptionAfter) << n;
    EXPECT_EQ(QFile::exists(file), c.Saved) << n;
  }
}

TEST_F(LifecycleTest, ImportAppendsAndLeavesTheNameAlone) {
  const QString other = WriteSampleProject(Path("Other.jex"));
  TJEXMain main;
  main.OpenLastProject();
  main.Project().SetFileName("Mine.jex");
  Prompts.Answers = {TPrompter::No};
  Prompts.FileAnswers = {other};
  main.ImportClick();
  // The offsets are the counts from before the import: no notes, but the three relation types
  // every new project starts with. Imported records are appended after them, so the total becomes
  // 3 + 3 = 6.
  EXPECT_EQ(main.ImportOffsets.Notes, 0);
  EXPECT_EQ(main.ImportOffsets.Relations, 3);
  EXPECT_EQ(main.Project().RelationCount(), 6);
  EXPECT_EQ(main.Project().SheetCount(), 2);
  // The imported notes are in no file of this project yet.
  EXPECT_TRUE(main.Project().IsModified());
  EXPECT_EQ(FileName(main), "Mine.jex");

  // A second import keeps the dialog's folder and name from the first one.
  Prompts.FileRequests.clear();
  main.ImportClick();
  ASSERT_EQ(Prompts.FileRequests.size(), 1);
  // Importing does not rename the project, yet the dialog remembers the imported file.
  EXPECT_EQ(Prompts.FileRequests[0].FileName, "Other.jex");
  EXPECT_EQ(Prompts.FileRequests[0].InitialDir, Dir.path() + "/");
  // The two sheets brought in by the first import are counted now; before it there were none.
  EXPECT_EQ(main.ImportOffsets.Sheets, 2);
}

TEST_F(LifecycleTest, ClosingAsksOnceAndPicturesAreCollected) {
  TJEXMain main;
  main.OpenLastProject();
  Touch(main);
  Prompts.Answers = {TPrompter::No};
  EXPECT_TRUE(Close(main));
  // The changes are still unsaved, but the question was already answered and must not come up
  // again.
  EXPECT_TRUE(Close(main)); // the second close after the message loop
  EXPECT_EQ(Prompts.Messages.size(), 1);

  // Cancelling Save As still copies the note pictures into the project's folder.
  QDir().mkdir(Path("pics"));
  WriteFile(Path("pics/face.png"), "png bytes");
  TJEXMain other;
  TNote n;
  n.PictureFile = QFile::encodeName(Path("pics/face.png")).toStdString();
  other.Project().AddNote(n);
  TNote missing;
  // A note whose picture cannot be found must not make the save below fail.
  missing.PictureFile = "/nowhere/gone.png";
  other.Project().AddNote(missing);
  other.Project().SetFileName(QFile::encodeName(Path("Plan.jex")).toStdString());
  ASSERT_TRUE(other.WriteProject(Path("Plan.jex")));
  // No file answer is queued, so the dialog counts as cancelled.
  other.FileSaveAsClick();
  EXPECT_EQ(ReadFile(Path("face.png")), "png bytes");
  // Copying onto itself keeps the file.
  other.CollectPictures(Path("pics"));
  EXPECT_EQ(ReadFile(Path("pics/face.png")), "png bytes");
}

// Folders named in UTF-8 show as the file system spells them: in the caption, in the load and
// import errors (whose detail stands on its own line) and in the modified question.
TEST_F(LifecycleTest, PathsShowAsTheFileSystemSpellsThem) {
  // The name holds a letter outside ASCII, which would come out as two wrong characters if its
  // UTF-8 bytes were read in a single-byte encoding.
  const QString folder = Path(QString::fromUtf8("Reisepl\u00e4ne"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString plan = WriteSampleProject(folder + "/Plan.jex");
  const QString other = WriteSampleProject(folder + "/Other.jex");
  {
    TJEXMain main;
    ASSERT_TRUE(main.OpenProject(plan));
    EXPECT_EQ(main.windowTitle(), "JEX - Plan.jex");
    EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), plan);
    Touch(main);
    Prompts.Answers = {TPrompter::No};
    EXPECT_TRUE(main.ConfirmSaveIfModified());
    ASSERT_EQ(Prompts.Messages.size(), 1);
    // The question gives the full path, unlike the caption, which shows just the file name.
    EXPECT_EQ(Prompts.Messages[0].Text, plan + ModifiedQuestion);
  }
  // Broken only after both samples were written. Plan.jex stays intact, so the import case can
  // open it first.
  WriteFile(folder + "/Other_Not.dat", "garbage\xFF\xFFnot a number\r\n");
  const struct {
    bool import;
    QString sentence;
  } cases[] = {
      {false, "An error occurred while loading. File may be of older version...\r"
              "A new project (Noname.jex) will be created...\n"},
      {true, "An error occurred while importing " + other + "\n"},
  };
  for (const auto& c : cases) {
    Prompts.Messages.clear();
    TJEXMain main;
    if (c.import) {
      // A freshly opened project is unmodified, so no question about saving adds to the message
      // count below.
      main.OpenProject(plan);
      Prompts.FileAnswers = {other};
      main.ImportClick();
    } else {
      EXPECT_FALSE(main.OpenProject(other));
    }
    ASSERT_EQ(Prompts.Messages.size(), 1) << c.import;
    const QString text = Prompts.Messages[0].Text;
    EXPECT_TRUE(text.startsWith(c.sentence)) << text.toStdString();
    // What follows the fixed sentence is the error's own text. It has to name the broken data file
    // with its folder spelled correctly, and to stay on one line.
    const QString detail = text.mid(c.sentence.size());
    EXPECT_TRUE(detail.contains(folder + "/Other_Not.dat")) << detail.toStdString();
    EXPECT_FALSE(detail.contains('\n')) << detail.toStdString();
  }
}

// The start window names the project it opens when one was given on the command line.
TEST_F(LifecycleTest, StartWindowNamesTheCommandLineProject) {
  const QString other = WriteSampleProject(Path("Other.jex"));
  // The second round has no start file. Its text stays general even though a last project may be
  // remembered from the first round.
  for (const bool given : {true, false}) {
    TJEXMain main;
    if (given)
      main.SetStartFile(other);
    QString shown;
    main.show();
    // The start window may come and go while events are processed, so its text is caught by
    // polling for up to three seconds. The wait also ends when start-up is done; a text that was
    // missed then shows up in the comparison below as an empty string.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      if (TStartForm* form = main.StartForm())
        shown = form->StaticText2->text();
      return !shown.isEmpty() || main.StartUpDone();
    }, 3000));
    // The given project is named without its folder.
    EXPECT_EQ(shown, given ? QString("Opening Other.jex...") : QString("Opening last project..."));
  }
}
