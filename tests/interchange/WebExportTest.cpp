// The web export: every page there, every link in the pages leading to a file of the folder
// (or to a web address or attachment outside it), the note boxes of a sheet's picture as links,
// safe and unique file names, nothing outside the folder, and an earlier export replaced only
// when asked.
#include "InterchangeError.h"
#include "InterchangeFixture.h"
#include "SheetPicture.h"
#include "WebExport.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as an empty text, so a check that something is absent from a
// page needs one beside it for something present.
QString Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Touch(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  // A failed ASSERT leaves only this function; the test that called it runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Notes whose captions would make bad file names, two that differ only in case, a text with a
// picture, a script link and a web link.
struct TWebProject : TInterchangeFixture {
  TWebProject() {
    // NoteCount grows with each note made, so each one is given a third argument 60 higher than
    // the one before. The fixture's 4 notes and these 7 make 11.
    for (const char* caption : {"../../etc/passwd", "CON", "a:b*c|d", "", "alpha", "/abs/path", "Caf\xC3\xA9 cr\xC3\xA8me"})
      Note(caption, 700, 300 + 60 * Project.NoteCount(), 80, 40, 0x00FFFFFF);
    Project.SetFileName("/somewhere/Trip.jex");
    QTextDocument doc;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The picture exists only as a resource of this document, so it has to be registered before
    // WriteString turns the document into RTF. The export must then write it out as a file of its
    // own.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:red")), picture);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Red: "));
    c.insertImage(QStringLiteral("mem:red"));
    // The last two links touch, and one spells its scheme in mixed case: taking out script links
    // must work for neighbours and in whatever case, and must leave the web link between them
    // alone.
    c.insertHtml(QStringLiteral(" <a href=\"javascript:alert(1)\">bad</a> <a href=\"https://example.org/good\">good</a>"
                                " <a href=\"javascript:alert(2)\">worse</a><a href=\"JavaScript:alert(3)\">worst</a>"));
    Beta->SetText(rtf::WriteString(doc));
  }
};

// Every href and src of the folder's pages: relative ones must name an existing file inside it.
void CheckLinks(const QString& folder, int& pages, int& external) {
  // Both sides of the inside-the-folder check are canonical paths, since a temporary folder may
  // itself be reached through a symbolic link. The slash added to root below keeps a sibling such
  // as "site2" from passing as "site". The counters are added to, not set, so the caller starts
  // them at 0; a failed ASSERT ends the walk early and leaves them short.
  const QString root = QFileInfo(folder).canonicalFilePath();
  static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
  QDirIterator it(folder, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString page = it.next();
    ++pages;
    const QString html = Read(page);
    for (auto m = link.globalMatch(html); m.hasNext();) {
      QString target = m.next().captured(1);
      // This has to come before the scheme test: a script link has a scheme too and would
      // otherwise be counted as external.
      ASSERT_FALSE(target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) << page.toStdString();
      const QUrl url(target);
      if (!url.scheme().isEmpty()) {
        ++external;
        continue;
      }
      ASSERT_FALSE(target.startsWith(QLatin1Char('/'))) << target.toStdString();
      // The fragment is cut off before decoding, because a "%23" in a file name would decode to
      // "#" and the name would be cut there. Decoding turns "Caf%C3%A9-cr%C3%A8me.html" back into
      // the name on disk.
      target = QUrl::fromPercentEncoding(target.section(QLatin1Char('#'), 0, 0).toUtf8());
      // A relative link counts from the folder of the page that holds it, not from the top of the
      // export.
      const QFileInfo file(QFileInfo(page).dir().filePath(target));
      ASSERT_TRUE(file.exists()) << page.toStdString() << " -> " << target.toStdString();
      EXPECT_TRUE(file.canonicalFilePath().startsWith(root + QLatin1Char('/'))) << target.toStdString();
    }
  }
}
} // namespace

TEST(WebExport, EveryNoteAndSheetHasAPageAndEveryLinkLeadsToAFileInTheFolder) {
  TWebProject p;
  QTemporaryDir dir;
  // Neither "deep" nor "er" exists yet, so the export has to make the parent folders as well.
  const QString folder = dir.filePath(QStringLiteral("deep/er/site"));
  const TWebExportResult result = ExportWebPages(p.Project, folder, false);
  EXPECT_EQ(result.Sheets, 2);
  EXPECT_EQ(result.Notes, p.Project.NoteCount() - 1); // the aggregation note is its sheet's page
  // Nothing left beside the folder.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("deep/er"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("site")});

  int pages = 0, external = 0;
  CheckLinks(folder, pages, external);
  // One index page, 2 sheets and 10 notes (11 less the aggregation note) make 13.
  EXPECT_EQ(pages, 1 + result.Sheets + result.Notes);
  EXPECT_GE(external, 3); // the good link and Alpha's two attachments

  const QString index = Read(folder + QStringLiteral("/index.html"));
  for (int i = 0; i < p.Project.NoteCount(); ++i) {
    if (p.Project.Note(i)->IsAggregation())
      continue;
    // The page holds the caption escaped, so the search text is escaped as well; the closing tag
    // ties it to the end of a link's text.
    EXPECT_TRUE(index.contains(rtf::Utf8ToQString(p.Project.Note(i)->Caption()).toHtmlEscaped() + QStringLiteral("</a>")))
        << p.Project.Note(i)->Caption();
  }
  const QString beta = Read(folder + QStringLiteral("/notes/Beta.html"));
  EXPECT_TRUE(beta.contains(QStringLiteral("https://example.org/good")));
  EXPECT_FALSE(beta.contains(QStringLiteral("javascript")));
  // The source is relative to the page, which is why the file is looked for in notes/pictures.
  // Loading it as an image shows that it holds a readable picture, not merely that it exists.
  EXPECT_TRUE(beta.contains(QStringLiteral("src=\"pictures/Beta-1.png\"")));
  EXPECT_FALSE(QImage(folder + QStringLiteral("/notes/pictures/Beta-1.png")).isNull());
  // Relations both ways, the aggregation note as its sheet.
  EXPECT_TRUE(beta.contains(QStringLiteral("leads to this note")));
  EXPECT_TRUE(beta.contains(QStringLiteral("depends on <a href=\"../notes/Alpha.html\">Alpha</a>")));
}

TEST(WebExport, EachPlacedNoteIsALinkOverItsBoxOnTheSheetPicture) {
  TWebProject p;
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("site"));
  ExportWebPages(p.Project, folder, false);
  const QString page = Read(folder + QStringLiteral("/sheets/Plan.html"));
  ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/sheets/Plan.svg")));
  // The area is the part of the sheet that the picture shows, in sheet coordinates, and its top
  // left corner is the picture's 0,0. If it started at 10,20, a note at 40,60 would have its box
  // at 30,40.
  const QRect area = SheetPictureArea(p.Project, p.Sheet, false);
  // Image map coordinates count pixels of the picture as the page shows it, so the size given in
  // the page must be the area's own or the boxes would drift off the notes.
  EXPECT_TRUE(page.contains(QStringLiteral("width=\"%1\" height=\"%2\" usemap=\"#notes\"").arg(area.width()).arg(area.height())));
  static const QRegularExpression areas(QStringLiteral("<area shape=\"rect\" coords=\"(\\d+),(\\d+),(\\d+),(\\d+)\" href=\"([^\"]+)\""));
  // Keyed by target, so two boxes that lead to the same page would fall together and the count
  // below would come out short.
  std::map<QString, QRect> boxes;
  for (auto m = areas.globalMatch(page); m.hasNext();) {
    const auto match = m.next();
    // A QRect made from two points includes both, so its width is the difference plus one: a box
    // from x to x + 120 is 121 wide. The same one is allowed for in the checks on size and bounds
    // below.
    boxes[match.captured(5)] = QRect(QPoint(match.captured(1).toInt(), match.captured(2).toInt()),
                                     QPoint(match.captured(3).toInt(), match.captured(4).toInt()));
  }
  int placed = 0;
  for (int i = 0; i < p.Sheet->Positions().MemberCount(); ++i)
    placed += p.Sheet->Positions().MemberAs<TPosItem>(i)->IsPlaced();
  EXPECT_EQ(static_cast<int>(boxes.size()), placed);
  const QRect alpha = boxes.at(QStringLiteral("../notes/Alpha.html"));
  EXPECT_EQ(alpha.topLeft(), QPoint(40 - area.left(), 60 - area.top()));
  EXPECT_EQ(alpha.size(), QSize(120 + 1, 70 + 1)); // coords name both corners
  EXPECT_TRUE(boxes.count(QStringLiteral("Budget.html"))); // the aggregation note opens its sheet
  for (const auto& [href, box] : boxes)
    EXPECT_TRUE(QRect(0, 0, area.width() + 1, area.height() + 1).contains(box)) << href.toStdString();
}

TEST(WebExport, CaptionsBecomeSafeUniqueFileNames) {
  struct TCase {
    QString Caption;
    QString Name;
  };
  // Runs of separators, dots and other unsuitable characters become a single dash, and none is
  // left at either end: "../../etc/passwd" gives "etc-passwd". Device names get an underscore, a
  // caption with nothing usable takes the fallback name, letters outside ASCII stay, and 80
  // characters are cut to 60.
  const std::vector<TCase> cases = {
      {QStringLiteral("../../etc/passwd"), QStringLiteral("etc-passwd")},
      {QStringLiteral("/abs/path"), QStringLiteral("abs-path")},
      {QStringLiteral("C:\\Windows\\win.ini"), QStringLiteral("C-Windows-win-ini")},
      {QStringLiteral("CON"), QStringLiteral("CON_")},
      {QStringLiteral("lpt1"), QStringLiteral("lpt1_")},
      {QStringLiteral("a:b*c|d"), QStringLiteral("a-b-c-d")},
      {QStringLiteral(""), QStringLiteral("note")},
      {QStringLiteral(" .. "), QStringLiteral("note")},
      {QStringLiteral("Caf\u00e9 au lait"), QStringLiteral("Caf\u00e9-au-lait")},
      {QString(80, QLatin1Char('x')), QString(60, QLatin1Char('x'))},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(WebSafeName(c.Caption, QStringLiteral("note")), c.Name) << c.Caption.toStdString();

  TWebProject p;
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("site"));
  ExportWebPages(p.Project, folder, false);
  QStringList notes = QDir(folder + QStringLiteral("/notes")).entryList(QDir::Files, QDir::Name);
  // "Alpha" and "alpha" differ only in case, which some file systems do not tell apart.
  EXPECT_TRUE(notes.contains(QStringLiteral("Alpha.html")));
  // "Alpha" was there first and keeps the plain name; the later caption gets the number.
  EXPECT_TRUE(notes.contains(QStringLiteral("alpha-2.html")));
  EXPECT_TRUE(notes.contains(QStringLiteral("note.html")));
  EXPECT_TRUE(notes.contains(QStringLiteral("CON_.html")));
  EXPECT_TRUE(notes.contains(QStringLiteral("Caf\u00e9-cr\u00e8me.html")));
  // The file on disk keeps its accented letters, while the link to it has their UTF-8 bytes
  // percent-encoded.
  EXPECT_TRUE(Read(folder + QStringLiteral("/index.html")).contains(QStringLiteral("href=\"notes/Caf%C3%A9-cr%C3%A8me.html\"")));
}

TEST(WebExport, AnEarlierExportIsReplacedOnlyWhenAskedAndOtherFoldersNever) {
  TWebProject p;
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("site"));
  EXPECT_EQ(WebFolderState(folder), TWebFolderState::Missing);
  ExportWebPages(p.Project, folder, false);
  EXPECT_EQ(WebFolderState(folder), TWebFolderState::WebExport);
  Touch(folder + QStringLiteral("/mine.txt"));
  EXPECT_THROW(ExportWebPages(p.Project, folder, false), EInterchange);
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/mine.txt")));
  // Replacing clears the whole folder, so a file that someone added to an earlier export goes with
  // it.
  ExportWebPages(p.Project, folder, true);
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/mine.txt")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/index.html")));
  // Whatever the export needs while it replaces a folder must be gone afterwards, hidden entries
  // included.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("site")});

  // A folder of other files, even one with an index page of its own.
  const QString other = dir.filePath(QStringLiteral("other"));
  QDir().mkpath(other);
  Touch(other + QStringLiteral("/index.html"), "<html>mine</html>");
  EXPECT_EQ(WebFolderState(other), TWebFolderState::Other);
  // Caught by hand because the message is checked too: it has to name the folder. ADD_FAILURE
  // reports the case where nothing is thrown.
  try {
    ExportWebPages(p.Project, other, true);
    ADD_FAILURE() << "replaced";
  } catch (const EInterchange& e) {
    EXPECT_NE(std::string(e.what()).find("other"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Read(other + QStringLiteral("/index.html")), QStringLiteral("<html>mine</html>"));
  // An empty folder is simply filled.
  const QString empty = dir.filePath(QStringLiteral("empty"));
  QDir().mkpath(empty);
  EXPECT_EQ(WebFolderState(empty), TWebFolderState::Empty);
  ExportWebPages(p.Project, empty, false);
  EXPECT_TRUE(QFile::exists(empty + QStringLiteral("/index.html")));
}
