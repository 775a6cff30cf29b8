// The File menu's Markdown folder commands, through the real main window.
#include "FileCommandTest.h"
#include "WindowLinks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

namespace {
class VaultExportTest : public FileCommandTest {
protected:
  void StartUp() { FileCommandTest::StartUp("leads to"); }
  // A file that cannot be opened reads as empty, the same as an empty file, so a missing Trip.md
  // fails the comparisons below instead of stopping the test.
  QByteArray Read(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};
} // namespace

TEST_F(VaultExportTest, ExportAsksBeforeWritingIntoAFolderOfFilesAndImportOpensTheSheet) {
  StartUp();
  QStringList texts;
  for (QAction* a : Main.findChild<QMenu*>(QStringLiteral("MI_File"))->actions())
    texts << a->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Export as Mar&kdown Folder...")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Import Markdown Folder...")));

  const QString folder = Path(QStringLiteral("vault"));
  // The prompter's answers are queued before the command is triggered, because the command asks
  // for its folder while Trigger runs.
  Prompts.FileAnswers.push_back(folder);
  Trigger("MI_FileExportMarkdown");
  ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/Trip.md")));
  ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/Plan.canvas")));
  // One message in all: the summary came without a question before it.
  ASSERT_EQ(Prompts.MessageTexts().size(), 1);
  EXPECT_EQ(Prompts.MessageTexts()[0], QStringLiteral("2 notes and 1 sheets written, 0 files copied."));

  // Again into the same folder: asked first, No by default, and No writes nothing.
  WriteFile(folder + QStringLiteral("/Trip.md"), "mine");
  Prompts.FileAnswers.push_back(folder);
  Prompts.Answers.push_back(TPrompter::No);
  Trigger("MI_FileExportMarkdown");
  EXPECT_TRUE(Prompts.MessageTexts().last().endsWith(QStringLiteral("holds files already. Notes and sheets of the same names "
                                                                    "are replaced; the other files stay. Export there?")));
  EXPECT_EQ(Prompts.Messages.last().DefaultButton, TPrompter::No);
  // The bytes planted before the refused export are still there, which shows that No stopped it
  // before Trip.md was touched.
  EXPECT_EQ(Read(folder + QStringLiteral("/Trip.md")), "mine");
  Prompts.FileAnswers.push_back(folder);
  Prompts.Answers.push_back(TPrompter::Yes);
  Trigger("MI_FileExportMarkdown");
  EXPECT_TRUE(Read(folder + QStringLiteral("/Trip.md")).startsWith("---\ncaption: \"Trip\""));

  // Taken before the import, so the checks below are relative to what StartUp loaded. The old
  // sheet count also serves as the index of the new sheet, as it is added at the end.
  const int sheets = Main.Project().SheetCount(), notes = Main.Project().NoteCount();
  const int windows = Main.SheetWindows().size();
  Prompts.FileAnswers.push_back(folder);
  Trigger("MI_FileImportMarkdown");
  EXPECT_EQ(Main.Project().SheetCount(), sheets + 1);
  EXPECT_EQ(Main.Project().NoteCount(), notes + 2);
  EXPECT_EQ(Main.SheetWindows().size(), windows + 1);
  EXPECT_EQ(Main.SheetWindows().last()->Sheet(), Main.Project().Sheet(sheets));
  // The project still holds the Plan it exported, so the imported sheet gets a number.
  EXPECT_EQ(Main.Project().Sheet(sheets)->Caption(), "Plan (2)");
  EXPECT_EQ(Prompts.MessageTexts().last(), QStringLiteral("2 notes, 1 sheets, 1 links and 0 attachments imported."));

  // A folder that cannot be read: said, and nothing added.
  const QString bad = Path(QStringLiteral("bad"));
  QDir().mkpath(bad);
  // The length is given because a C string would end at the first zero byte and leave A.md empty.
  WriteFile(bad + QStringLiteral("/A.md"), QByteArray("\0\0", 2));
  Prompts.FileAnswers.push_back(bad);
  Trigger("MI_FileImportMarkdown");
  EXPECT_EQ(Main.Project().NoteCount(), notes + 2);
  EXPECT_EQ(Prompts.MessageTexts().last(),
            QDir::toNativeSeparators(bad) + QStringLiteral(" cannot be imported.\nA.md is not a text file: it holds zero bytes."));
}
