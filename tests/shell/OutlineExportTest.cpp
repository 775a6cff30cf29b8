// The File menu's mind-map, OPML and web-page commands, through the real main window.
#include "FileCommandTest.h"
#include "WindowLinks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

namespace {
// Runs the export and import commands of the File menu through the main window, with the file
// dialogs answered from queues filled beforehand. The answer must be queued before the command is
// triggered, because the command asks for it while it runs. Results are then read from the
// project, the open sheet windows, the disk and the recorded messages. Those messages pile up
// during a test, so later checks look at the last one or rely on none having come before.
class OutlineExportTest : public FileCommandTest {
protected:
  // The caption passed on here is the one the round trip later looks for on the link from Trip to
  // Tent.
  void StartUp() { FileCommandTest::StartUp("consists of"); }
};
} // namespace

TEST_F(OutlineExportTest, FileMenuHasTheCommands) {
  StartUp();
  QStringList texts;
  // Disabled actions are left out, so a command that is in the menu but greyed out fails as if it
  // were missing.
  for (QAction* a : Main.findChild<QMenu*>(QStringLiteral("MI_File"))->actions())
    if (a->isEnabled())
      texts << a->text();
  for (const char* t : {"Export as &Mind Map...", "Import Mind Map...", "Export as &OPML Outline...", "Import OPML Outline...",
                        "Export as &Web Pages..."})
    EXPECT_TRUE(texts.contains(QLatin1String(t))) << t;
}

TEST_F(OutlineExportTest, MindMapAndOutlineGoOutAndComeBackAsNewSheetsInWindows) {
  StartUp();
  for (const char* format : {"mm", "opml"}) {
    SCOPED_TRACE(format);
    // One flag picks both commands of the round, since "mm" starts with an m and "opml" does not.
    const bool mm = format[0] == 'm';
    const QString file = Path(QStringLiteral("trip.") + QLatin1String(format));
    Prompts.FileAnswers.push_back(file);
    Trigger(mm ? "MI_FileExportMindMap" : "MI_FileExportOpml");
    ASSERT_TRUE(QFile::exists(file));
    // Counted after the export and before the import, so the differences below come from the
    // import alone.
    const int sheets = Main.Project().SheetCount();
    const int windows = Main.SheetWindows().size();
    Prompts.FileAnswers.push_back(file);
    Trigger(mm ? "MI_FileImportMindMap" : "MI_FileImportOpml");
    ASSERT_EQ(Main.Project().SheetCount(), sheets + 1);
    EXPECT_EQ(Main.SheetWindows().size(), windows + 1);
    // Sheets count from zero, so the old count is the index of the added sheet: with 2 sheets
    // before, the new one is number 2.
    const TSheetItem* sheet = Main.Project().Sheet(sheets);
    EXPECT_EQ(Main.SheetWindows().last()->Sheet(), sheet);
    bool tripHasTent = false;
    for (int i = 0; i < sheet->Links().MemberCount(); ++i) {
      const auto* l = sheet->Links().MemberAs<TLinkItem>(i);
      tripHasTent |= l->FromNote()->Caption() == "Trip" && l->ToNote()->Caption() == "Tent" &&
                     l->Relation()->Caption() == "consists of";
    }
    EXPECT_TRUE(tripHasTent);
  }
  // This also gives the bad file a clean start: the single message expected below can then only be
  // its own.
  EXPECT_TRUE(Prompts.MessageTexts().isEmpty()) << Prompts.MessageTexts().join('|').toStdString();

  // A bad file: said, and nothing added.
  const QString bad = Path(QStringLiteral("bad.mm"));
  WriteFile(bad, "<map version=\"1\"><node TEXT=\"a\">");
  const int notes = Main.Project().NoteCount();
  Prompts.FileAnswers.push_back(bad);
  Trigger("MI_FileImportMindMap");
  EXPECT_EQ(Main.Project().NoteCount(), notes);
  ASSERT_EQ(Prompts.MessageTexts().size(), 1);
  EXPECT_TRUE(Prompts.MessageTexts()[0].startsWith(QStringLiteral("bad.mm cannot be imported.\nbad.mm: line 1:")))
      << Prompts.MessageTexts()[0].toStdString();
}

TEST_F(OutlineExportTest, WebPagesReplaceAnEarlierExportOnlyAfterTheQuestion) {
  StartUp();
  const QString folder = Path(QStringLiteral("site"));
  Prompts.FileAnswers.push_back(folder);
  Trigger("MI_FileExportWeb");
  ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/notes/Tent.html")));
  ASSERT_EQ(Prompts.MessageTexts().size(), 1);
  EXPECT_TRUE(Prompts.MessageTexts()[0].startsWith(QStringLiteral("4 pages written to ")));
  // A marker for the two rounds below: it survives a No, and its absence after a Yes shows that
  // the folder was replaced and not merely written over.
  WriteFile(folder + QStringLiteral("/mine.txt"), "x");

  Prompts.FileAnswers.push_back(folder);
  Prompts.Answers.push_back(TPrompter::No);
  Trigger("MI_FileExportWeb");
  // The message of the first export is still in the list, hence the last one.
  EXPECT_EQ(Prompts.MessageTexts().last(), QDir::toNativeSeparators(folder) + QStringLiteral(" holds web pages already. Replace them?"));
  EXPECT_EQ(Prompts.Messages.last().DefaultButton, TPrompter::No);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/mine.txt")));

  Prompts.FileAnswers.push_back(folder);
  Prompts.Answers.push_back(TPrompter::Yes);
  Trigger("MI_FileExportWeb");
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/mine.txt")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/index.html")));

  // A folder of other files is never replaced.
  const QString other = Path(QStringLiteral("other"));
  QDir().mkpath(other);
  WriteFile(other + QStringLiteral("/letter.txt"), "dear");
  Prompts.FileAnswers.push_back(other);
  Trigger("MI_FileExportWeb");
  EXPECT_TRUE(Prompts.MessageTexts().last().contains(QStringLiteral("not web pages of a project")));
  // The exact list proves both halves: the letter is still there and no page was put beside it.
  EXPECT_EQ(QDir(other).entryList(QDir::Files), QStringList{QStringLiteral("letter.txt")});
}
