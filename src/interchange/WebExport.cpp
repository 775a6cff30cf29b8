/*
 * Writes a project as a folder of linked HTML pages, with one SVG picture for each sheet.
 * ExportWebPages judges the target folder, lets TWebWriter fill a temporary folder beside it and
 * then swaps the two by renaming. The writer hands out the names of all pages before it writes the
 * first one, because any page may link to any other. Sheet and note pages are then written by
 * several threads that share the name tables, read only by then, and a few atomic counters; the
 * index follows once the threads are joined. The first exception in a page stops the remaining
 * work and reaches the caller.
 */
#include "WebExport.h"

#include "Container.h"
#include "ImageCache.h"
#include "InterchangeError.h"
#include "Items.h"
#include "Rtf.h"
#include "SheetPicture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {
// Counted in UTF-16 units before TNames adds its number, so a caption of 60 letters met twice
// gives a second name of 62.
constexpr int MaxNameLength = 60;
// PageStart puts this into each page and WebFolderState searches index.html for it. With a changed
// text, folders exported before would be taken for foreign ones and refused.
const char* const Generator = "<meta name=\"generator\" content=\"Jexarium web export\">";

QString Text(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }
// Escapes double quotes too, so the result fits between tags as well as inside a quoted attribute
// such as alt.
QString Html(const std::string& cp1252) { return Text(cp1252).toHtmlEscaped(); }
QString Attr(const QString& text) { return text.toHtmlEscaped(); }

// A name as it stands in an href: letters beyond ASCII percent-encoded.
QString Href(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name, "/")); }

// A list of what is let through. An address without a scheme gives an empty string and is refused,
// which is why AttachmentHref puts one in front before it asks.
bool SafeScheme(const QString& url) {
  const QString scheme = QUrl(url).scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto") ||
         scheme == QLatin1String("ftp") || scheme == QLatin1String("file");
}

// Hands out file names unique ignoring case within one folder.
class TNames {
public:
  // With the captions "Plan", "plan" and "PLAN" in this order the names are "Plan", "plan-2" and
  // "PLAN-3". On a file system that ignores letter case, equal names would overwrite each other's
  // pages.
  QString Take(const QString& caption, const QString& fallback) {
    const QString base = WebSafeName(caption, fallback);
    QString name = base;
    // Numbered candidates are looked up as well, so a caption that already reads "Plan-2" keeps
    // its name and the next duplicate of "Plan" goes on to 3.
    for (int n = 2; FUsed.contains(name.toLower()); ++n)
      name = QStringLiteral("%1-%2").arg(base).arg(n);
    FUsed.insert(name.toLower());
    return name;
  }

private:
  // Holds the names in lower case; lookups have to lower theirs too.
  QSet<QString> FUsed;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // The flush brings out the buffered bytes now, so that a full disk is noticed here and not after
  // the success of the write was believed.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
    const QString why = f.errorString();
    throw EInterchange(QStringLiteral("Cannot write %1 (%2).").arg(QDir::toNativeSeparators(path), why).toStdString());
  }
  // Closing can fail on its own, hence a second look at the error state.
  f.close();
  if (f.error() != QFileDevice::NoError)
    throw EInterchange(QStringLiteral("Cannot write %1 (%2).").arg(QDir::toNativeSeparators(path), f.errorString()).toStdString());
}

// The title goes in as it is, so callers pass it escaped. `up` leads from the page to the export's
// root: empty for the index, "../" for pages in sheets and notes. The three values are filled in
// by one arg call, so a "%1" inside a caption is not taken for a place to fill.
QString PageStart(const QString& title, const QString& up) {
  return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n%1\n<title>%2</title>\n"
                        "<link rel=\"stylesheet\" href=\"%3style.css\">\n</head>\n<body>\n")
      .arg(QLatin1String(Generator), title, up);
}

// The sheet picture keeps its pixel size and scrolls inside its frame when the window is narrower.
// Scaling the image by style would move the boxes away from the coordinates of the image map.
const char* const StyleSheet =
    "body { font-family: Arial, Helvetica, sans-serif; margin: 1.5em 2em; color: #202020; }\n"
    "nav { margin-bottom: 1em; }\n"
    "h1 { font-size: 1.6em; }\n"
    "h2 { font-size: 1.2em; margin-top: 1.5em; }\n"
    ".swatch { display: inline-block; width: 0.9em; height: 0.9em; border: 1px solid #808080; vertical-align: middle; margin-right: 0.4em; }\n"
    ".picture { display: inline-block; max-width: 100%; overflow: auto; border: 1px solid #c0c0c0; }\n"
    ".picture img { display: block; }\n"
    ".text { border-left: 3px solid #e0e0e0; padding-left: 1em; }\n"
    ".where { color: #707070; }\n";

// Red is in the lowest byte and blue in the third, the reverse of the order CSS wants: 0x204080
// becomes "#804020". The highest byte is ignored.
QString Swatch(TColor color) {
  const unsigned c = static_cast<unsigned>(color);
  return QStringLiteral("<span class=\"swatch\" style=\"background: #%1%2%3\"></span>")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// Filled completely before the threads start and only read afterwards, so it needs no lock.
// Aggregation notes get no entry in Note.
struct TPages {
  std::unordered_map<const TNoteItem*, QString> Note;   // file name without folder and ".html"
  std::unordered_map<const TSheetItem*, QString> Sheet;
};

// The rich text as HTML: pictures saved beside the page, unsafe links dropped.
QString TextAsHtml(const std::string& rtfText, const QString& pageName, const QString& picturesFolder, bool& madePictures) {
  // Gives only the inside of the body, for a page that has its own head. An empty result tells the
  // caller to leave out the surrounding block. `madePictures` lets the folder be made with the
  // first picture, so a page without pictures asks for none.
  if (rtfText.empty())
    return QString();
  QTextDocument doc;
  rtf::Read(rtfText, doc);
  if (doc.isEmpty())
    return QString();
  int pictures = 0;
  // Formats are changed once the walk is done: a change may merge fragments under the walk.
  struct TEdit {
    // Positions count characters in the document. Changing a format neither adds nor removes
    // characters, so they still hold when the edits are applied one after the other.
    int Position, Length;
    QTextCharFormat Format;
  };
  std::vector<TEdit> edits;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCharFormat f = fragment.charFormat();
      bool changed = false;
      // Only the link is taken away; the words and their other formatting stay.
      if (f.isAnchor() && !f.anchorHref().isEmpty() && !SafeScheme(f.anchorHref())) {
        f.setAnchorHref(QString());
        f.setAnchor(false);
        changed = true;
      }
      if (f.isImageFormat()) {
        // Made from the format as changed above, so a picture that carried a refused link loses
        // that link in the same edit.
        QTextImageFormat image = f.toImageFormat();
        const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QImage picture;
        QByteArray bytes;
        QString suffix = QStringLiteral("png");
        // The picture comes either as encoded bytes or as a decoded QImage. JPEG and PNG bytes,
        // told by how they begin, are saved unchanged, without loss from encoding them again.
        if (resource.typeId() == QMetaType::QByteArray) {
          bytes = resource.toByteArray();
          if (bytes.startsWith("\xFF\xD8")) {
            suffix = QStringLiteral("jpg");
          } else if (!bytes.startsWith("\x89PNG")) {
            // Another format Qt reads: written as PNG, which every browser shows.
            picture.loadFromData(bytes);
            // Emptied so that the PNG step below fills it. If the picture could not be decoded it
            // stays empty, and no file is written.
            bytes.clear();
          }
        } else if (resource.typeId() == QMetaType::QImage) {
          picture = resource.value<QImage>();
        }
        if (bytes.isEmpty() && !picture.isNull()) {
          QBuffer buffer(&bytes);
          buffer.open(QIODevice::WriteOnly);
          picture.save(&buffer, "PNG");
        }
        if (!bytes.isEmpty()) {
          // Several threads may come here for the same folder; mkpath also succeeds when the
          // folder exists.
          if (!madePictures && !QDir().mkpath(picturesFolder))
            throw EInterchange(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(picturesFolder)).toStdString());
          madePictures = true;
          // The number starts again at 1 for each page, and the page name, unique in its folder,
          // keeps the files apart: the second picture of "Plan" is "Plan-2.png" or "Plan-2.jpg".
          const QString file = QStringLiteral("%1-%2.%3").arg(pageName).arg(++pictures).arg(suffix);
          WriteFile(QDir(picturesFolder).filePath(file), bytes);
          image.setName(QStringLiteral("pictures/") + Href(file));
        } else {
          // Without a saved file the page must not point to a name that means something only
          // inside the document.
          image.setName(QString());
        }
        f = image;
        changed = true;
      }
      if (changed)
        edits.push_back({fragment.position(), fragment.length(), f});
    }
  }
  for (const TEdit& e : edits) {
    QTextCursor c(&doc);
    c.setPosition(e.Position);
    c.setPosition(e.Position + e.Length, QTextCursor::KeepAnchor);
    // This replaces the whole format of the range instead of merging into it, so each edit has to
    // carry the complete format.
    c.setCharFormat(e.Format);
  }
  const QString html = doc.toHtml();
  const qsizetype bodyTag = html.indexOf(QLatin1String("<body"));
  // The body tag that Qt writes has attributes, so its end is searched for and not assumed.
  const qsizetype bodyStart = bodyTag < 0 ? -1 : html.indexOf(QLatin1Char('>'), bodyTag);
  const qsizetype bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
  if (bodyStart < 0 || bodyEnd < bodyStart)
    return QString();
  return html.mid(bodyStart + 1, bodyEnd - bodyStart - 1).trimmed();
}

QString AttachmentHref(const TContainer& project, const TAttachItem* att) {
  const QString location = Text(att->Location()).trimmed();
  if (location.isEmpty())
    return QString();
  if (att->LocationKind() == 1) {
    QString url = location;
    if (QUrl(url).scheme().isEmpty())
      url = QStringLiteral("https://") + url;
    return SafeScheme(url) ? QString::fromLatin1(QUrl(url).toEncoded()) : QString();
  }
  // A relative path is resolved against the project's folder, while an absolute one passes through
  // unchanged. Separators are converted first, so that backslashes on Windows count as such.
  const QString path = QDir(Text(project.Directory())).absoluteFilePath(QDir::fromNativeSeparators(location));
  return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// One object serves one export, since names and counters are not reset. The project must not
// change while Write runs, because the threads read it without locks.
class TWebWriter {
public:
  TWebWriter(TContainer& project, const QString& root) : FProject(project), FRoot(root) {}
  TWebExportResult Write();

private:
  void WriteSheet(TSheetItem* sheet, TImageCache& images);
  void WriteNote(TNoteItem* note);
  void WriteIndex();
  // The sheet and note pages, on a few threads: pictures and texts are independent of each other.
  void RunPages();
  QString NoteLink(const TNoteItem* note, const QString& up) const;
  QString SheetLink(const TSheetItem* sheet, const QString& up) const;

  TContainer& FProject;
  QString FRoot;
  TPages FPages;
  // Atomic because the page threads raise them. Two sheets and three notes give FFiles 9: two
  // files for each sheet, one for each note, the style sheet and the index. Pictures inside texts
  // are not counted.
  std::atomic<int> FSheets{0}, FNotes{0}, FFiles{0};
};

// `up` is the way from the linking page to the root, as in PageStart. A note without a page, such
// as an aggregation note without a sheet, appears as its plain caption.
QString TWebWriter::NoteLink(const TNoteItem* note, const QString& up) const {
  // An aggregation note is the sheet it stands for.
  if (note->IsAggregation() && note->AggSheet())
    return SheetLink(note->AggSheet(), up);
  const auto it = FPages.Note.find(note);
  if (it == FPages.Note.end())
    return Html(note->Caption());
  return QStringLiteral("<a href=\"%1notes/%2.html\">%3</a>").arg(up, Href(it->second), Html(note->Caption()));
}

QString TWebWriter::SheetLink(const TSheetItem* sheet, const QString& up) const {
  const auto it = FPages.Sheet.find(sheet);
  if (it == FPages.Sheet.end())
    return Html(sheet->Caption());
  return QStringLiteral("<a href=\"%1sheets/%2.html\">%3</a>").arg(up, Href(it->second), Html(sheet->Caption()));
}

// The picture is written before the page that shows it. `images` belongs to the calling thread and
// is passed from sheet to sheet, so a picture held there can serve again.
void TWebWriter::WriteSheet(TSheetItem* sheet, TImageCache& images) {
  const QString name = FPages.Sheet.at(sheet);
  const QString folder = FRoot + QStringLiteral("/sheets/");
  // The picture's size, the painting and the offsets of the image map must all come from this one
  // rectangle, or the clickable boxes would not lie on the drawn ones.
  const QRect area = SheetPictureArea(FProject, sheet, false);
  // An area without width or height still gives a valid picture of at least one pixel.
  const QSize size(std::max(area.width(), 1), std::max(area.height(), 1));
  QByteArray svgBytes;
  {
    QBuffer buffer(&svgBytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // The view box equals the size, so one drawing unit is one pixel of the picture, the unit the
    // map coordinates are in.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The resolution of a CSS pixel; fonts given in points would otherwise come out in another
    // size beside the boxes.
    svg.setResolution(96);
    svg.setTitle(Text(sheet->Caption()));
    QPainter p;
    if (!p.begin(&svg))
      throw EInterchange("Cannot draw the picture of the sheet " + Text(sheet->Caption()).toStdString() + ".");
    PaintSheetArea(p, FProject, sheet, area, 100, true, true, false, &images);
    // The generator completes the SVG when painting ends, so this has to come before the bytes are
    // written to the file.
    p.end();
  }
  WriteFile(folder + name + QStringLiteral(".svg"), svgBytes);
  ++FFiles;

  QString page = PageStart(Html(sheet->Caption()), QStringLiteral("../"));
  page += QStringLiteral("<nav><a href=\"../index.html\">Index</a></nav>\n");
  page += QStringLiteral("<h1>%1%2</h1>\n").arg(Swatch(sheet->Color()), Html(sheet->Caption()));
  bool pictures = false;
  const QString description = TextAsHtml(sheet->Description(), name, folder + QStringLiteral("pictures"), pictures);
  if (!description.isEmpty())
    page += QStringLiteral("<div class=\"text\">\n%1\n</div>\n").arg(description);
  page += QStringLiteral("<div class=\"picture\"><img src=\"%1.svg\" width=\"%2\" height=\"%3\" usemap=\"#notes\" alt=\"%4\"></div>\n")
              .arg(Href(name))
              .arg(size.width())
              .arg(size.height())
              .arg(Html(sheet->Caption()));
  // Later boxes are drawn over earlier ones; the first area that holds a point wins.
  page += QStringLiteral("<map name=\"notes\">\n");
  const TRelationShip& positions = sheet->Positions();
  for (int i = positions.MemberCount() - 1; i >= 0; --i) {
    const auto* pos = positions.MemberAs<TPosItem>(i);
    // An unplaced position gets no clickable box, but its note still appears in the list further
    // down.
    if (!pos->IsPlaced())
      continue;
    const TNoteItem* note = pos->Note();
    QString href;
    // The page of the other sheet is in the same folder as this one, so its file name alone is
    // enough; a note's page is reached through "../notes/".
    if (note->IsAggregation() && note->AggSheet() && FPages.Sheet.count(note->AggSheet()))
      href = Href(FPages.Sheet.at(note->AggSheet())) + QStringLiteral(".html");
    else if (FPages.Note.count(note))
      href = QStringLiteral("../notes/") + Href(FPages.Note.at(note)) + QStringLiteral(".html");
    if (href.isEmpty())
      continue;
    // Turns sheet coordinates into picture coordinates. With the area starting at -20, a box at X
    // 30 that is 100 wide runs from 50 to 150.
    const int left = pos->X() - area.left();
    const int top = pos->Y() - area.top();
    page += QStringLiteral("<area shape=\"rect\" coords=\"%1,%2,%3,%4\" href=\"%5\" alt=\"%6\" title=\"%6\">\n")
                .arg(left)
                .arg(top)
                .arg(left + note->Width())
                .arg(top + note->Height())
                .arg(href, Html(note->Caption()));
  }
  page += QStringLiteral("</map>\n");
  std::vector<const TNoteItem*> notes;
  // A note with several positions on the sheet is listed once, at the place of its first position.
  QSet<const TNoteItem*> seen;
  for (int i = 0; i < positions.MemberCount(); ++i) {
    const TNoteItem* note = positions.MemberAs<TPosItem>(i)->Note();
    if (!seen.contains(note)) {
      seen.insert(note);
      notes.push_back(note);
    }
  }
  if (!notes.empty()) {
    page += QStringLiteral("<h2>Notes on this sheet</h2>\n<ul>\n");
    for (const TNoteItem* note : notes) {
      page += QStringLiteral("<li>%1%2</li>\n").arg(Swatch(note->Color()), NoteLink(note, QStringLiteral("../")));
    }
    page += QStringLiteral("</ul>\n");
  }
  page += QStringLiteral("</body>\n</html>\n");
  WriteFile(folder + name + QStringLiteral(".html"), page.toUtf8());
  ++FFiles;
  ++FSheets;
}

// Takes only notes that have an entry in FPages.Note; `at` throws for others. RunPages keeps
// aggregation notes out for that reason.
void TWebWriter::WriteNote(TNoteItem* note) {
  const QString name = FPages.Note.at(note);
  const QString folder = FRoot + QStringLiteral("/notes/");
  QString page = PageStart(Html(note->Caption()), QStringLiteral("../"));
  page += QStringLiteral("<nav><a href=\"../index.html\">Index</a></nav>\n");
  page += QStringLiteral("<h1>%1%2</h1>\n").arg(Swatch(note->Color()), Html(note->Caption()));
  const TRelationShip& positions = note->Positions();
  if (positions.MemberCount() > 0) {
    QStringList sheets;
    QSet<const TSheetItem*> seen;
    for (int i = 0; i < positions.MemberCount(); ++i) {
      const TSheetItem* sheet = positions.MemberAs<TPosItem>(i)->Sheet();
      if (!seen.contains(sheet)) {
        seen.insert(sheet);
        sheets << SheetLink(sheet, QStringLiteral("../"));
      }
    }
    // Counts distinct sheets and not positions: a note placed twice on one sheet still reads "On
    // the sheet".
    page += QStringLiteral("<p class=\"where\">On %1: %2</p>\n")
                .arg(sheets.size() == 1 ? QStringLiteral("the sheet") : QStringLiteral("the sheets"), sheets.join(QStringLiteral(", ")));
  }
  bool pictures = false;
  const QString text = TextAsHtml(note->Text(), name, folder + QStringLiteral("pictures"), pictures);
  if (!text.isEmpty())
    page += QStringLiteral("<div class=\"text\">\n%1\n</div>\n").arg(text);
  const TRelationShip& atts = note->Attachments();
  if (atts.MemberCount() > 0) {
    page += QStringLiteral("<h2>Attachments</h2>\n<ul>\n");
    for (int i = 0; i < atts.MemberCount(); ++i) {
      const auto* att = atts.MemberAs<TAttachItem>(i);
      const QString href = AttachmentHref(FProject, att);
      const QString caption = Html(att->Caption().empty() ? att->Location() : att->Caption());
      page += QStringLiteral("<li>");
      // The address is percent-encoded already, but an "&" in it still has to be escaped inside
      // the attribute.
      page += href.isEmpty() ? caption : QStringLiteral("<a href=\"%1\">%2</a>").arg(Attr(href), caption);
      if (!att->Description().empty())
        page += QStringLiteral(" <span class=\"where\">%1</span>").arg(Html(att->Description()));
      page += QStringLiteral("</li>\n");
    }
    page += QStringLiteral("</ul>\n");
  }
  const TRelationShip& out = note->LinksOut();
  const TRelationShip& in = note->LinksIn();
  if (out.MemberCount() + in.MemberCount() > 0) {
    page += QStringLiteral("<h2>Relations</h2>\n<ul>\n");
    // A link may have no relation; the line then shows just the related note.
    auto relation = [](const TLinkItem* link) {
      return link->Relation() ? Html(link->Relation()->Caption()) : QString();
    };
    auto where = [&](const TLinkItem* link) {
      return link->Sheet() ? QStringLiteral(" <span class=\"where\">(on %1)</span>").arg(SheetLink(link->Sheet(), QStringLiteral("../")))
                           : QString();
    };
    // The direction shows in the order of words. For a link from A to B with the relation "needs",
    // A's page says "needs B" and B's page says "A needs this note".
    for (int i = 0; i < out.MemberCount(); ++i) {
      const auto* link = out.MemberAs<TLinkItem>(i);
      page += QStringLiteral("<li>%1 %2%3</li>\n").arg(relation(link), NoteLink(link->ToNote(), QStringLiteral("../")), where(link));
    }
    for (int i = 0; i < in.MemberCount(); ++i) {
      const auto* link = in.MemberAs<TLinkItem>(i);
      page += QStringLiteral("<li>%1 %2 this note%3</li>\n").arg(NoteLink(link->FromNote(), QStringLiteral("../")), relation(link), where(link));
    }
    page += QStringLiteral("</ul>\n");
  }
  page += QStringLiteral("</body>\n</html>\n");
  WriteFile(folder + name + QStringLiteral(".html"), page.toUtf8());
  ++FFiles;
  ++FNotes;
}

// Sheets keep the project's order, while notes are sorted by caption. Links here have an empty
// `up`, because the index is in the root itself.
void TWebWriter::WriteIndex() {
  QString title = Html(TContainer::BaseName(FProject.FileName()));
  if (title.isEmpty())
    title = QStringLiteral("Project");
  QString page = PageStart(title, QString());
  page += QStringLiteral("<h1>%1</h1>\n").arg(title);
  page += QStringLiteral("<h2>Sheets</h2>\n<ul>\n");
  for (int i = 0; i < FProject.SheetCount(); ++i) {
    const TSheetItem* sheet = FProject.Sheet(i);
    page += QStringLiteral("<li>%1%2</li>\n").arg(Swatch(sheet->Color()), SheetLink(sheet, QString()));
  }
  page += QStringLiteral("</ul>\n<h2>Notes</h2>\n<ul>\n");
  std::vector<const TNoteItem*> notes;
  for (int i = 0; i < FProject.NoteCount(); ++i)
    if (!FProject.Note(i)->IsAggregation())
      notes.push_back(FProject.Note(i));
  // The folded captions are made once, not in each comparison. Indexes are sorted instead of the
  // notes, because moving the notes alone would part them from their keys.
  std::vector<QString> keys(notes.size());
  std::vector<std::size_t> order(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    keys[i] = Text(notes[i]->Caption()).toCaseFolded();
    order[i] = i;
  }
  // Compares character codes and not by the rules of a language, so "é" comes after "z". Notes
  // with equal captions stay in the project's order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (std::size_t i : order)
    page += QStringLiteral("<li>%1%2</li>\n").arg(Swatch(notes[i]->Color()), NoteLink(notes[i], QString()));
  page += QStringLiteral("</ul>\n</body>\n</html>\n");
  WriteFile(FRoot + QStringLiteral("/index.html"), page.toUtf8());
  ++FFiles;
}

TWebExportResult TWebWriter::Write() {
  for (const char* sub : {"sheets", "notes"})
    if (!QDir(FRoot).mkpath(QLatin1String(sub)))
      throw EInterchange(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(FRoot + QLatin1Char('/') + QLatin1String(sub))).toStdString());
  // Two separate sets, since the pages are in separate folders: a sheet and a note may both be
  // called "Plan".
  TNames sheetNames, noteNames;
  for (int i = 0; i < FProject.SheetCount(); ++i)
    FPages.Sheet.emplace(FProject.Sheet(i), sheetNames.Take(Text(FProject.Sheet(i)->Caption()), QStringLiteral("sheet")));
  for (int i = 0; i < FProject.NoteCount(); ++i) {
    const TNoteItem* note = FProject.Note(i);
    // An aggregation note is its sheet's page.
    if (!note->IsAggregation())
      FPages.Note.emplace(note, noteNames.Take(Text(note->Caption()), QStringLiteral("note")));
  }
  WriteFile(FRoot + QStringLiteral("/style.css"), QByteArray(StyleSheet));
  ++FFiles;
  // Returns only when the threads are done, so the counters read below are final. If it throws, no
  // index is written.
  RunPages();
  WriteIndex();
  TWebExportResult result;
  result.Sheets = FSheets;
  result.Notes = FNotes;
  result.Files = FFiles;
  return result;
}

// Sheets and notes form one numbered list of tasks, sheets first. With 3 sheets and 5 notes, task
// 2 is the last sheet, task 3 the first note and task 7 the last.
void TWebWriter::RunPages() {
  // Reading a pool after a removal tidies it up; done here, the threads only read.
  FProject.SheetCount();
  FProject.NoteCount();
  FProject.PositionCount();
  FProject.LinkCount();
  FProject.AttachmentCount();
  FProject.RelationCount();
  // The busiest sheets first, so that no thread is left with a large one at the end.
  std::vector<TSheetItem*> sheets;
  for (int i = 0; i < FProject.SheetCount(); ++i)
    sheets.push_back(FProject.Sheet(i));
  // Reorders only this local list; the index still shows the project's order.
  std::stable_sort(sheets.begin(), sheets.end(), [](const TSheetItem* a, const TSheetItem* b) {
    return a->Positions().MemberCount() > b->Positions().MemberCount();
  });
  std::vector<TNoteItem*> notes;
  for (int i = 0; i < FProject.NoteCount(); ++i)
    if (!FProject.Note(i)->IsAggregation())
      notes.push_back(FProject.Note(i));
  const std::size_t tasks = sheets.size() + notes.size();
  // Taking a number and raising the counter is one atomic step, so no page is written by two
  // threads.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::exception_ptr error;
  auto work = [&] {
    // Each thread has its own cache, which therefore needs no lock but may load a picture that
    // another thread also holds.
    TImageCache images;
    // After a failure the other threads finish the page they are on and take no further one.
    for (std::size_t t = next++; t < tasks && !failed; t = next++) {
      // An exception that left a thread's function would end the whole program, so it is kept here
      // for the calling thread. Only the first is kept, under the lock.
      try {
        if (t < sheets.size())
          WriteSheet(sheets[t], images);
        else
          WriteNote(notes[t - sheets.size()]);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(errorLock);
        if (!error)
          error = std::current_exception();
        failed = true;
      }
    }
  };
  // hardware_concurrency may answer 0 when it does not know; the clamp makes that one thread, and
  // at most eight run.
  const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<std::thread> crew;
  // Starts at 1 because the calling thread works too. With eight threads allowed and three tasks,
  // two are started.
  for (unsigned i = 1; i < threads && i < tasks; ++i)
    crew.emplace_back(work);
  work();
  // The threads use local variables of this function, so all must have ended before it returns or
  // throws.
  for (std::thread& t : crew)
    t.join();
  if (error)
    std::rethrow_exception(error);
}

bool RemoveFolder(const QString& path) { return QDir(path).removeRecursively(); }
} // namespace

// Runs of other characters shrink to a single dash: "Plan: A/B" becomes "Plan-A-B". The result is
// not yet unique; TNames sees to that.
QString WebSafeName(const QString& caption, const QString& fallback) {
  QString name;
  for (const QChar c : caption.trimmed()) {
    if (name.size() >= MaxNameLength)
      break;
    // The loop sees UTF-16 units. Characters made of two units turn into a dash, so the length
    // limit cannot cut one in half.
    if (c.isLetterOrNumber() && !c.isSurrogate())
      name += c;
    else if (c == QLatin1Char('-') || c == QLatin1Char('_'))
      name += c;
    else if (!name.endsWith(QLatin1Char('-')))
      name += QLatin1Char('-');
  }
  // Dashes typed in the caption go too, so a caption of nothing but dashes ends with the fallback.
  while (name.startsWith(QLatin1Char('-')))
    name.remove(0, 1);
  while (name.endsWith(QLatin1Char('-')))
    name.chop(1);
  if (name.isEmpty())
    return fallback;
  // Names some file systems keep for devices, with or without an extension.
  static const QSet<QString> devices = [] {
    QSet<QString> s{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul")};
    for (int i = 0; i <= 9; ++i) {
      s.insert(QStringLiteral("com%1").arg(i));
      s.insert(QStringLiteral("lpt%1").arg(i));
    }
    return s;
  }();
  // Compares the whole name: "Con" becomes "Con_", while "Console" stays as it is.
  if (devices.contains(name.toLower()))
    name += QLatin1Char('_');
  return name;
}

TWebFolderState WebFolderState(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.exists())
    return TWebFolderState::Missing;
  if (!info.isDir())
    return TWebFolderState::Other;
  const QDir dir(folder);
  // Hidden and system entries count, so a folder that merely looks empty is not taken for an empty
  // one.
  if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
    return TWebFolderState::Empty;
  QFile index(dir.filePath(QStringLiteral("index.html")));
  // The first 4096 bytes are enough because PageStart writes the mark ahead of the title, where a
  // long title cannot push it away.
  if (index.open(QIODevice::ReadOnly) && index.read(4096).contains(Generator))
    return TWebFolderState::WebExport;
  return TWebFolderState::Other;
}

TWebExportResult ExportWebPages(TContainer& project, const QString& folder, bool replace) {
  const QString target = QFileInfo(folder).absoluteFilePath();
  const QString shown = QDir::toNativeSeparators(target);
  // Judged once, before anything is written; the swap at the end goes by this same answer.
  const TWebFolderState state = WebFolderState(target);
  if (state == TWebFolderState::Other)
    throw EInterchange(QStringLiteral("%1 holds files that are not web pages of a project; choose an empty folder or a new one.").arg(shown).toStdString());
  if (state == TWebFolderState::WebExport && !replace)
    throw EInterchange(QStringLiteral("%1 holds web pages already; they are not replaced.").arg(shown).toStdString());
  const QFileInfo info(target);
  const QString parent = info.absolutePath();
  if (!QDir().mkpath(parent))
    throw EInterchange(QStringLiteral("Cannot make the folder %1.").arg(QDir::toNativeSeparators(parent)).toStdString());
  // Built beside the target, so that the last step is a rename on one file system.
  QTemporaryDir work(QDir(parent).filePath(QStringLiteral(".%1-XXXXXX").arg(info.fileName())));
  if (!work.isValid())
    throw EInterchange(QStringLiteral("Cannot write in %1 (%2).").arg(QDir::toNativeSeparators(parent), work.errorString()).toStdString());
  // A temporary folder is the owner's alone; web pages are for anyone who may read the parent.
  QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
  // If writing throws, `work` deletes the unfinished folder as it goes out of scope, and the
  // target has not been touched.
  TWebWriter writer(project, work.path());
  const TWebExportResult result = writer.Write();

  QString aside;
  // An empty target is moved aside as well, so that its name is free for the second rename.
  if (state == TWebFolderState::WebExport || state == TWebFolderState::Empty) {
    // The test for an empty name makes the loop run at least once. For the target "web" it tries
    // ".web-old-1", then ".web-old-2" if the first is taken.
    for (int n = 1; aside.isEmpty() || QFileInfo::exists(aside); ++n)
      aside = QDir(parent).filePath(QStringLiteral(".%1-old-%2").arg(info.fileName()).arg(n));
    if (!QDir().rename(target, aside))
      throw EInterchange(QStringLiteral("Cannot replace %1.").arg(shown).toStdString());
  }
  if (!QDir().rename(work.path(), target)) {
    // Puts the former folder back under its name, so that a failed swap does not leave the target
    // missing.
    if (!aside.isEmpty())
      QDir().rename(aside, target);
    throw EInterchange(QStringLiteral("Cannot write %1.").arg(shown).toStdString());
  }
  // The folder now has the target's name, while `work` still knows the old path and must no longer
  // try to remove it.
  work.setAutoRemove(false);
  // Comes last, when the new pages are in place. The result is not looked at, so a former folder
  // that cannot be deleted does not make the export fail.
  if (!aside.isEmpty())
    RemoveFolder(aside);
  return result;
}
