// The note window joined to the main window: New note, the navigator's note page, the pool
// windows, the sheet windows' editors, and text typed just before a save.
#include "AppWindows.h"
#include "Container.h"
#include "DrawSheet.h"
#include "Items.h"
#include "JEXMain.h"
#include "NoteProp.h"
#include "PropertyWindows.h"
#include "RichEditPane.h"
#include "Rtf.h"
#include "ShellTestSupport.h"
#include "SheetWindowServices.h"
#include "StartForm.h"
#include "WindowLinks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {
class NoteEditorWindowsTest : public ShellTest {};
} // namespace

TEST_F(NoteEditorWindowsTest, NewNoteOpensAFloatingEditorInTheDefaultFontAndASaveGetsWhatWasJustTyped) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  EXPECT_TRUE(PropertyWindowRegistered(TPropertyKind::Note)) << "navigator page and pool windows";
  QAction* newNote = main.findChild<QAction*>(QStringLiteral("MI_EditNewNote"));
  ASSERT_TRUE(newNote);
  EXPECT_TRUE(newNote->isEnabled());

  main.cmbFont->setCurrentText(QStringLiteral("Liberation Serif"));
  main.cmbFontSize->setCurrentText(QStringLiteral("11"));
  main.FontChanged();
  newNote->trigger();
  ASSERT_EQ(main.Project().NoteCount(), 1);
  TNoteItem* note = main.Project().Note(0);
  ASSERT_TRUE(main.NoteEditor());
  auto* editor = qobject_cast<TNotePrp*>(main.NoteEditor()->Window());
  ASSERT_TRUE(editor);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->isWindow());
  EXPECT_TRUE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(editor->Note(), note);
  EXPECT_EQ(editor->PC_Note->currentIndex(), 0);
  QTextEdit* edit = editor->Memo->Editor();
  EXPECT_EQ(edit->document()->defaultFont().family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(edit->document()->defaultFont().pointSize(), 11);

  // A second New note replaces the editor; text typed right before a save is in the file.
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("typed just now"));
  main.Project().SetModified(false);
  newNote->trigger();
  EXPECT_EQ(rtf::PlainTextUtf8(note->Text()), "typed just now") << "closing the old editor stored it";
  auto* second = qobject_cast<TNotePrp*>(main.NoteEditor()->Window());
  ASSERT_TRUE(second);
  second->Memo->SetWriteBackDelay(60000);
  QTest::keyClicks(second->Memo->Editor(), QStringLiteral("and more"));
  TNoteItem* last = main.Project().Note(1);
  EXPECT_TRUE(last->Modified());
  EXPECT_TRUE(last->Text().empty() || rtf::PlainTextUtf8(last->Text()).empty()) << "not yet written back";
  main.StorePropertyPages();  // what every save, backup, search and export runs first
  EXPECT_EQ(rtf::PlainTextUtf8(last->Text()), "and more");
}

TEST_F(NoteEditorWindowsTest, EverySheetWindowHasANoteEditorOfItsOwn) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick();
  main.Project().Sheet(0)->SetCaption("Plan");
  main.RefreshSheetWindows();
  main.NewSheetClick();
  ASSERT_EQ(main.SheetWindows().size(), 2);
  auto* first = qobject_cast<TDrawSheet*>(main.SheetWindows()[0]->Window());
  auto* second = qobject_cast<TDrawSheet*>(main.SheetWindows()[1]->Window());
  ASSERT_TRUE(first && second && first->NoteEditor && second->NoteEditor);
  EXPECT_NE(first->NoteEditor->Window(), second->NoteEditor->Window());
  TNoteItem* a = main.Project().AddNote(TNote());
  TNoteItem* b = main.Project().AddNote(TNote());
  first->NoteEditor->ShowItem(&main.Project(), a);
  second->NoteEditor->ShowItem(&main.Project(), b);
  auto* wa = qobject_cast<TNotePrp*>(first->NoteEditor->Window());
  auto* wb = qobject_cast<TNotePrp*>(second->NoteEditor->Window());
  ASSERT_TRUE(wa && wb);
  // Both editors are checked only after both ShowItem calls, so a second call that also switched
  // the first window to b would be caught here.
  EXPECT_EQ(wa->Note(), a);
  EXPECT_EQ(wb->Note(), b);
}

// A note deleted elsewhere (the navigator, a sheet window) takes its open editors with it: the
// windows close once the program refreshes after the delete, and the others stay.
TEST_F(NoteEditorWindowsTest, EditorsOfADeletedNoteClose) {
  TJEXMain main;
  CreateApplicationWindows(main);
  StartUp(main);
  main.NewSheetClick();
  main.Project().Sheet(0)->SetCaption("Plan");
  QAction* newNote = main.findChild<QAction*>(QStringLiteral("MI_EditNewNote"));
  ASSERT_TRUE(newNote);
  newNote->trigger();
  ASSERT_EQ(main.Project().NoteCount(), 1);
  TNoteItem* gone = main.Project().Note(0);
  TNoteItem* kept = main.Project().AddNote(TNote());
  auto* editor = qobject_cast<TNotePrp*>(main.NoteEditor()->Window());
  auto* sheetWindow = qobject_cast<TDrawSheet*>(main.SheetWindows()[0]->Window());
  ASSERT_TRUE(editor && sheetWindow && sheetWindow->NoteEditor);
  sheetWindow->NoteEditor->ShowItem(&main.Project(), gone);
  auto* sheetEditor = qobject_cast<TNotePrp*>(sheetWindow->NoteEditor->Window());
  ASSERT_TRUE(sheetEditor);
  sheetEditor->show();
  // A third editor, on the note that stays.
  TPropertyFrm* other = CreatePropertyWindow(TPropertyKind::Note, &main);
  other->MakeFloating(&main, false);
  other->ShowProjectItem(&main.Project(), kept);
  other->show();
  ASSERT_TRUE(editor->isVisible() && sheetEditor->isVisible() && other->isVisible());

  gone->Delete();
  main.RefreshSheetWindows(); // what every command that deletes runs afterwards
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(sheetEditor->isVisible());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(static_cast<TNotePrp*>(other)->Note(), kept);
  delete other;
}

// A name in any alphabet typed into the real note editor, in a project whose folder is named in
// Cyrillic: the save keeps it, the last-project setting and the backup path the settings give keep
// their folders, and the project opens again with the name as typed (from its backup too).
TEST_F(NoteEditorWindowsTest, ANameTypedInAnyAlphabetSurvivesSaveBackupAndReopening) {
  const QString name = QString::fromUtf8("日本 ✓ Ωμέγα 😀");
  const QString folder = Path(QString::fromUtf8("Проекты"));
  QDir().mkpath(folder);
  const QString project = WriteSampleProject(folder + QString::fromUtf8("/План.jex"));
  const QString backup = Path(QString::fromUtf8("Резерв/копия.jex"));
  QSettings("Dorvane", "JEX").setValue("LastProject", project);
  QSettings("Dorvane", "JEX").setValue("LocateBackupWorkFiles", backup);
  {
    TJEXMain main;
    CreateApplicationWindows(main);
    StartUp(main);
    ASSERT_EQ(main.Project().NoteCount(), 3);
    main.findChild<QAction*>(QStringLiteral("MI_EditNewNote"))->trigger();
    ASSERT_EQ(main.Project().NoteCount(), 4);
    auto* editor = qobject_cast<TNotePrp*>(main.NoteEditor()->Window());
    ASSERT_TRUE(editor);
    QLineEdit* caption = editor->ED_Caption;
    caption->setFocus();
    caption->selectAll();
    for (const char32_t c : name.toUcs4()) {  // key presses carrying the text, as an input method sends them
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
      QApplication::sendEvent(caption, &press);
    }
    ASSERT_EQ(caption->text(), name);
    main.FileSaveClick();
    EXPECT_EQ(QString::fromStdString(main.Project().Note(3)->Caption()), name);
    main.trAutoSaveBackupTimer();  // to the backup path the settings give
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(backup).path() + QString::fromUtf8("/копия_Not.dat")));
    for (const auto& shown : Prompts.Messages)
      EXPECT_NE(shown.MessageKind, TPrompter::Kind::Error) << shown.Text.toStdString();
  }
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), project);
  TJEXMain again;
  again.OpenLastProject();
  ASSERT_EQ(again.Project().NoteCount(), 4);
  EXPECT_EQ(QString::fromStdString(again.Project().Note(3)->Caption()), name);
  EXPECT_EQ(again.windowTitle(), QString::fromUtf8("JEX - План.jex"));
  TContainer fromBackup;
  fromBackup.LoadProject(QFile::encodeName(backup).toStdString());
  ASSERT_EQ(fromBackup.NoteCount(), 4);
  EXPECT_EQ(QString::fromStdString(fromBackup.Note(3)->Caption()), name);
}
