/*
 * Imports a folder of Markdown notes and canvases into a project, in two phases. First the folder
 * is walked and the notes and canvases are read into FNotes and FCanvases; an error in this phase
 * throws while the project is still untouched. Then Build sorts both lists, indexes them and
 * creates sheets, notes, placements, links and attachments in that order, since each step uses
 * items made by earlier ones. The indexes hold positions in, and pointers to, the two vectors, so
 * these must not grow or be reordered after the sort. Smaller faults are gathered as problems and
 * returned with the counts.
 */
#include "MarkdownVault.h"

#include "CanvasFile.h"
#include "Container.h"
#include "FrontMatter.h"
#include "InterchangeError.h"
#include "Items.h"
#include "Markdown.h"
#include "MarkdownVaultFormat.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <map>

namespace {
// Ends the import with an exception. It belongs to the reading phase; called from Build it would
// leave the project half filled.
[[noreturn]] void Fail(const QString& message) { throw EInterchange(message.toStdString()); }

// Strings cross between the project and Qt through this pair: Text on the way out of the model,
// Model on the way in.
QString Text(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }
std::string Model(const QString& text) { return rtf::QStringToUtf8(text); }

// Problems beyond this number are counted but not listed.
constexpr int MaxProblems = 200;
// Limit for one picture file; a larger one is left out of the note.
constexpr qint64 MaxPictureBytes = 32LL * 1024 * 1024;
constexpr int ImportMargin = 20;
// Lower limit for a note's width and height, whether they come from the front matter or from a
// canvas box.
constexpr int MinNoteSize = 20;

// One .md file on its way through the import: Walk fills the names, ReadNote the contents, Build
// the Note pointer. A number of -1 means that the front matter gave none or an unusable one.
struct TNoteFile {
  QString Rel;   // "sub/Alpha.md"
  QString Base;  // "Alpha"
  QString Dir;   // "sub" or ""
  TFrontMatter Front;
  TVaultBody Body;
  QStringList BodyLinks;
  // From the front matter, checked.
  QString Caption;
  bool Aggregation = false;
  QString Aggregates;
  bool HasColor = false;
  TColor Color = 0;
  int Width = -1, Height = -1;
  QStringList Sheets;
  // Used for the order of the notes and to match canvas boxes through FById; it is not stored in
  // the project.
  int Id = -1;
  QString Picture, Logo;
  int LogoPos = -1;
  // Null until Build has added the note; links, placements and attachments all go through it.
  TNoteItem* Note = nullptr;
};

// One .canvas file: Walk fills the names, Run the document, Build the sheet. FShift is keyed by
// the address of this record.
struct TCanvasIn {
  QString Rel;
  QString Base;
  QString Dir;
  TCanvasDocument Doc;
  TSheetItem* Sheet = nullptr;
};

// Makes spellings of one path equal: "Sub/./Alpha.md" and "sub/alpha.md" give the same key.
QString Key(const QString& path) { return QDir::cleanPath(path).toLower(); }

// Holds the state of a single import. Its lists, indexes and counters are never reset, so an
// object serves for one Run.
class TImporter {
public:
  TImporter(TContainer& project, const QString& folder) : FProject(project), FRoot(QDir(folder).absolutePath()) {}

  TVaultImport Run() {
    const QFileInfo info(FRoot);
    if (!info.isDir())
      Fail(QStringLiteral("%1 is not a folder.").arg(QDir::toNativeSeparators(FRoot)));
    Walk(FRoot, QString(), 0);
    if (FNotes.empty() && FCanvases.empty())
      Fail(QStringLiteral("%1 holds no Markdown notes (.md) and no canvases (.canvas).").arg(QDir::toNativeSeparators(FRoot)));
    for (TNoteFile& n : FNotes)
      ReadNote(n);
    for (TCanvasIn& c : FCanvases) {
      // The canvas's path is put before the reader's own message, so that the user learns which
      // file stopped the import.
      try {
        c.Doc = ReadCanvasFile(QDir(FRoot).filePath(c.Rel));
      } catch (const EInterchange& e) {
        Fail(QStringLiteral("%1: %2").arg(c.Rel, QString::fromStdString(e.what())));
      }
    }
    // Everything is read: from here on nothing is refused, so the project changes only now.
    Build();
    // With 205 problems the list holds the first 200 and then "and 5 more".
    if (FProblemCount > MaxProblems)
      FResult.Problems << QStringLiteral("and %1 more").arg(FProblemCount - MaxProblems);
    return FResult;
  }

private:
  // Counts past the limit too, because Run needs the full number for its closing line.
  void Problem(const QString& file, const QString& what) {
    if (++FProblemCount <= MaxProblems)
      FResult.Problems << file + QLatin1String(": ") + what;
  }

  // Never follows a link (it may lead out of the folder or round in a circle); passes over hidden
  // entries and the attachments folder beside the notes.
  void Walk(const QString& dir, const QString& rel, int depth) {
    // Sorted by name, which also settles the order of notes without an id, as Build's sort is
    // stable.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
      const QString name = e.fileName();
      const QString relName = rel.isEmpty() ? name : rel + QLatin1Char('/') + name;
      if (e.isSymLink() || name.startsWith(QLatin1Char('.')))
        continue;
      if (e.isDir()) {
        // Only the folder at the top is passed over; a folder of the same name further down is
        // read like the others.
        if (depth == 0 && name == QLatin1String(VaultAttachmentFolder))
          continue;
        // The top folder has depth 0, so VaultMaxDepth levels are read, the top one included.
        if (depth + 1 >= VaultMaxDepth) {
          Problem(relName, QStringLiteral("folders nested this deep are not read"));
          continue;
        }
        Walk(e.filePath(), relName, depth + 1);
        continue;
      }
      if (!e.isFile())
        continue;
      const QString suffix = e.suffix().toLower();
      if (suffix != QLatin1String("md") && suffix != QLatin1String("canvas"))
        continue;
      // Checked before the file is added; notes and canvases share the one limit.
      if (static_cast<int>(FNotes.size() + FCanvases.size()) >= VaultMaxFiles)
        Fail(QStringLiteral("%1 holds more than %2 notes and canvases; it is not read.").arg(QDir::toNativeSeparators(FRoot)).arg(VaultMaxFiles));
      if (suffix == QLatin1String("md")) {
        TNoteFile n;
        n.Rel = relName;
        // Only the last suffix goes: "v1.2.md" gives "v1.2".
        n.Base = e.completeBaseName();
        n.Dir = rel;
        FNotes.push_back(std::move(n));
      } else {
        TCanvasIn c;
        c.Rel = relName;
        c.Base = e.completeBaseName();
        c.Dir = rel;
        FCanvases.push_back(std::move(c));
      }
    }
  }

  // Reads one note and checks its front matter. A file that cannot be read as text ends the
  // import, while an unusable front matter value is reported and leaves its field at the default.
  void ReadNote(TNoteFile& n) {
    QFile f(QDir(FRoot).filePath(n.Rel));
    if (!f.open(QIODevice::ReadOnly))
      Fail(QStringLiteral("Cannot read %1: %2.").arg(n.Rel, f.errorString()));
    if (f.size() > VaultMaxNoteBytes)
      Fail(QStringLiteral("%1 is larger than %2 MB; a note that large is not read.").arg(n.Rel).arg(VaultMaxNoteBytes / (1024 * 1024)));
    // Reads one byte more than is allowed, so a file that has grown since its size was asked, or
    // whose size was reported too low, is still caught.
    const QByteArray data = f.read(VaultMaxNoteBytes + 1);
    if (data.size() > VaultMaxNoteBytes)
      Fail(QStringLiteral("%1 is larger than %2 MB; a note that large is not read.").arg(n.Rel).arg(VaultMaxNoteBytes / (1024 * 1024)));
    if (data.contains('\0'))
      Fail(QStringLiteral("%1 is not a text file: it holds zero bytes.").arg(n.Rel));
    QStringDecoder decode(QStringConverter::Utf8);
    QString text = decode(data);
    if (decode.hasError())
      Fail(QStringLiteral("%1 is not UTF-8 text.").arg(n.Rel));
    // A byte order mark is not part of the text, so one that is still there goes before the front
    // matter is looked for.
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    // CR LF has to go first; replacing single CRs first would turn each pair into two line breaks.
    // The section splitter knows only "\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QString body;
    n.Front = ReadFrontMatter(text, body);
    for (const QString& p : n.Front.Problems)
      Problem(n.Rel, p);
    n.Body = SplitVaultBody(body);
    // Only the note's own text is searched: the relation and attachment lines have been taken out
    // and are handled separately in Build.
    n.BodyLinks = NoteLinksIn(n.Body.Text);

    // Reports a value with its line and key; the caller leaves the field as it was.
    auto bad = [&](const TFrontMatterValue& v, const QString& what) {
      Problem(n.Rel, QStringLiteral("line %1: \"%2\" %3; it is passed over").arg(v.Line).arg(v.Key, what));
    };
    // Gives null both for a missing key and for a list, but only the list is reported.
    auto scalar = [&](const char* key) -> const TFrontMatterValue* {
      const TFrontMatterValue* v = n.Front.Find(key);
      if (v && v->IsList) {
        bad(*v, QStringLiteral("must be one value, not a list"));
        return nullptr;
      }
      return v;
    };
    // Changes `into` only for a whole number within the limits. "width: 5" is below 20, so it is
    // reported, Width stays -1, and Build falls back to the size of the canvas box.
    auto number = [&](const char* key, int low, int high, int& into) {
      if (const TFrontMatterValue* v = scalar(key)) {
        bool ok = false;
        const int value = v->Scalar.toInt(&ok);
        if (!ok || value < low || value > high)
          bad(*v, QStringLiteral("is \"%1\", not a whole number from %2 to %3").arg(v->Scalar.left(40)).arg(low).arg(high));
        else
          into = value;
      }
    };
    n.Caption = n.Base;
    // As written: a caption may be empty, or hold what a file name cannot.
    if (const TFrontMatterValue* v = scalar("caption"))
      n.Caption = v->Scalar;
    // Any other kind means an ordinary note and is not reported.
    if (const TFrontMatterValue* v = scalar("kind"))
      n.Aggregation = v->Scalar == QLatin1String("aggregation");
    if (const TFrontMatterValue* v = scalar("aggregates"))
      n.Aggregates = v->Scalar;
    if (const TFrontMatterValue* v = scalar("color")) {
      unsigned bgr = 0;
      if (ParseCanvasColor(v->Scalar, bgr)) {
        n.HasColor = true;
        n.Color = bgr;
      } else {
        bad(*v, QStringLiteral("is \"%1\", not a colour \"#rrggbb\"").arg(v->Scalar.left(40)));
      }
    }
    number("width", MinNoteSize, CanvasMaxSize, n.Width);
    number("height", MinNoteSize, CanvasMaxSize, n.Height);
    number("id", 0, INT_MAX, n.Id);
    number("logo-position", 0, 8, n.LogoPos);
    // Asked for directly and not through `scalar`, because here both a single name and a list are
    // valid.
    if (const TFrontMatterValue* v = n.Front.Find("sheets"))
      n.Sheets = v->IsList ? v->List : QStringList{v->Scalar};
    // FindSheet finds nothing for an empty name, so Build would add a sheet for each one left in.
    n.Sheets.removeAll(QString());
    if (const TFrontMatterValue* v = scalar("picture"))
      n.Picture = v->Scalar;
    if (const TFrontMatterValue* v = scalar("logo"))
      n.Logo = v->Scalar;
  }

  // A path written in a note or canvas, as a file inside the folder ("" when it leads out).
  QString Inside(const QString& fromDir, const QString& written) const {
    if (written.isEmpty() || QDir::isAbsolutePath(written))
      return QString();
    // The ".." parts are folded before the test: from "sub", "../Alpha.md" becomes "Alpha.md" and
    // is accepted, while "../../x.md" becomes "../x.md" and gives "".
    const QString rel = QDir::cleanPath(fromDir.isEmpty() ? written : fromDir + QLatin1Char('/') + written);
    if (rel == QLatin1String("..") || rel.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(rel))
      return QString();
    return rel;
  }

  // A file the notes name: an absolute path stays as written; a relative one is the file in the
  // folder (beside the note, else from the folder's top) when there is one, else as written.
  // A relative path leading out of the folder is refused (`refused` set).
  QString Location(const TNoteFile& n, const QString& written, bool& refused) const {
    // Reset on every call, so a caller can use one flag for several paths in turn.
    refused = false;
    if (written.isEmpty() || QDir::isAbsolutePath(written))
      return written;
    for (const QString& dir : {n.Dir, QString()}) {
      const QString rel = Inside(dir, written);
      if (rel.isEmpty()) {
        refused = true;
        return QString();
      }
      const QFileInfo info(QDir(FRoot).filePath(rel));
      if (info.isFile() && !info.isSymLink())
        return info.absoluteFilePath();
    }
    // No such file in the folder: the path is kept as the note has it, and this is not reported.
    return written;
  }

  // Resolves a link target to a note, with or without ".md" and without regard to case. It needs
  // FByPath and FByBase, which Build fills after sorting.
  TNoteFile* FindNote(const QString& fromDir, const QString& target) {
    QString t = target.trimmed();
    if (t.isEmpty())
      return nullptr;
    const bool hasSuffix = t.endsWith(QLatin1String(".md"), Qt::CaseInsensitive);
    const QString withSuffix = hasSuffix ? t : t + QLatin1String(".md");
    // A target with a folder part is looked up as a path only, first from the linking file's
    // folder and then from the top; it never falls back to the bare name.
    if (t.contains(QLatin1Char('/'))) {
      for (const QString& dir : {fromDir, QString()}) {
        const QString rel = Inside(dir, withSuffix);
        if (auto it = FByPath.constFind(Key(rel)); !rel.isEmpty() && it != FByPath.constEnd())
          return &FNotes[static_cast<std::size_t>(*it)];
      }
      return nullptr;
    }
    const QString base = hasSuffix ? t.chopped(3) : t;
    const auto range = FByBase.equal_range(base.toLower());
    TNoteFile* first = nullptr;
    // Of several notes with the same name, the one in the linking file's own folder wins: "Alpha"
    // in "sub" means "sub/Alpha.md" even if there is an "Alpha.md" at the top. Otherwise the first
    // in import order is taken, as the multimap keeps equal keys in the order they were added.
    for (auto it = range.first; it != range.second; ++it) {
      TNoteFile* n = &FNotes[static_cast<std::size_t>(it->second)];
      if (n->Dir == fromDir)
        return n;
      if (!first)
        first = n;
    }
    return first;
  }

  // Tries the name as a path from the given folder, then from the top, and last by its bare name.
  // Unlike FindNote it does fall back when the name has a folder part.
  TSheetItem* FindSheet(const QString& fromDir, const QString& name) const {
    if (name.isEmpty())
      return nullptr;
    QString file = name.endsWith(QLatin1String(".canvas"), Qt::CaseInsensitive) ? name : name + QLatin1String(".canvas");
    for (const QString& dir : {fromDir, QString()})
      if (auto it = FSheetByPath.constFind(Key(Inside(dir, file))); it != FSheetByPath.constEnd())
        return *it;
    // Takes off ".canvas" (7 characters) and the folders: "x/Plan.canvas" is looked up as "plan".
    if (auto it = FSheetByBase.constFind(file.chopped(7).section(QLatin1Char('/'), -1).toLower()); it != FSheetByBase.constEnd())
      return *it;
    return nullptr;
  }

  // Compares without regard to case and also against sheets already in the project: with "Plan"
  // taken, "plan" becomes "plan (2)", then "plan (3)". The result is entered at once, so two calls
  // cannot give the same caption.
  QString UniqueSheetCaption(const QString& wanted) {
    QString base = wanted.simplified();
    if (base.isEmpty())
      base = QStringLiteral("Sheet");
    QString caption = base;
    for (int n = 2; FSheetCaptions.contains(caption.toLower()); ++n)
      caption = QStringLiteral("%1 (%2)").arg(base).arg(n);
    FSheetCaptions.insert(caption.toLower());
    return caption;
  }

  // `info` may be null or not present; then the record keeps its own defaults. needW and needH are
  // the right and lower edges of the contents, after any shift.
  TSheetItem* AddSheet(const QString& caption, const TCanvasSheetInfo* info, long long needW, long long needH) {
    TSheet rec;
    rec.Caption = Model(UniqueSheetCaption(caption));
    if (info && info->Present) {
      unsigned color = 0;
      if (ParseCanvasColor(info->Color, color))
        rec.Color = color;
      rec.Width = info->Width;
      rec.Height = info->Height;
      rec.Zoom = info->Zoom;
      rec.Description = MarkdownToRtf(info->Description);
    }
    // A sheet we wrote keeps its size unless something sticks out; others get room around.
    const long long margin = info && info->Present ? 0 : 2 * ImportMargin;
    // The size is only ever raised to fit: contents 500 wide on a sheet without stored data ask
    // for 540. The sum is made in long long and clamped before it is narrowed, so far-off boxes
    // cannot overflow an int.
    rec.Width = static_cast<int>(std::clamp<long long>(std::max<long long>(rec.Width, needW + margin), 1, INT_MAX / 2));
    rec.Height = static_cast<int>(std::clamp<long long>(std::max<long long>(rec.Height, needH + margin), 1, INT_MAX / 2));
    ++FResult.Sheets;
    return FProject.AddSheet(rec);
  }

  // Finds or adds a relation by its exact caption, case included. Build enters the project's
  // relations beforehand, so an existing one is reused. An empty caption becomes "leads to", the
  // same words WriteRelationLine uses.
  TRelationItem* Relation(const QString& wanted) {
    const QString caption = wanted.trimmed().isEmpty() ? QStringLiteral("leads to") : wanted.trimmed();
    // A reference into the hash, so that assigning `r` below also enters the new relation; nothing
    // may be inserted into FRelations in between.
    TRelationItem*& r = FRelations[caption];
    if (!r) {
      TRelation rec;
      rec.Caption = Model(caption);
      r = FProject.AddRelation(rec);
    }
    return r;
  }

  // The sheet a link that no canvas shows belongs to: one both notes sit on, else one of theirs,
  // else a sheet named after the folder.
  TSheetItem* SheetFor(TNoteItem* from, TNoteItem* to) {
    // Relies on the placements, so Build calls this only after the notes have been put on their
    // sheets.
    for (const TPoolItem* p : from->Positions())
      if (to->HasPositionOn(static_cast<const TPosItem*>(p)->Sheet()))
        return static_cast<const TPosItem*>(p)->Sheet();
    if (from->Positions().MemberCount() > 0)
      return from->Positions().MemberAs<TPosItem>(0)->Sheet();
    if (to->Positions().MemberCount() > 0)
      return to->Positions().MemberAs<TPosItem>(0)->Sheet();
    // Made on first need and then shared by all links in this position.
    if (!FFolderSheet)
      FFolderSheet = AddSheet(QFileInfo(FRoot).fileName(), nullptr, 0, 0);
    return FFolderSheet;
  }

  // Adds one link. A relation line passes `pen`, a canvas connection passes `edge`, and a link
  // from running text passes neither and gets the record's default line.
  TLinkItem* Link(TNoteItem* from, TNoteItem* to, TRelationItem* relation, TSheetItem* sheet, const TVaultRelationLine* pen,
                  const TCanvasEdge* edge) {
    TLink rec;
    rec.FromNote = from;
    rec.ToNote = to;
    rec.Relation = relation;
    rec.Sheet = sheet;
    unsigned color = 0;
    if (pen && pen->HasPen) {
      if (ParseCanvasColor(pen->Color, color))
        rec.LineColor = color;
      rec.LineWidth = pen->Width;
      rec.LineStyle = pen->Style;
      rec.Ctrl1X = pen->Handles[0];
      rec.Ctrl1Y = pen->Handles[1];
      rec.Ctrl2X = pen->Handles[2];
      rec.Ctrl2Y = pen->Handles[3];
    }
    if (edge) {
      // A connection's colour counts even without our own line data; width, style and handles are
      // taken only with it. A colour that cannot be read leaves the default.
      if (ParseCanvasColor(edge->Color, color))
        rec.LineColor = color;
      if (edge->JexLine) {
        rec.LineWidth = edge->JexWidth;
        rec.LineStyle = edge->JexStyle;
        rec.Ctrl1X = edge->JexHandles[0];
        rec.Ctrl1Y = edge->JexHandles[1];
        rec.Ctrl2X = edge->JexHandles[2];
        rec.Ctrl2Y = edge->JexHandles[3];
      }
    }
    ++FResult.Links;
    return FProject.AddLinkRecord(rec);
  }

  // Markdown to the note's rich text; pictures are taken only from files inside the folder.
  std::string RichText(const TNoteFile& n, const QString& markdown) {
    if (markdown.trimmed().isEmpty())
      return std::string();
    QTextDocument doc;
    doc.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    // A picture used several times in a note is loaded, or reported, once.
    QSet<QString> seen;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat())
          continue;
        const QString name = f.toImageFormat().name();
        if (seen.contains(name))
          continue;
        seen.insert(name);
        QByteArray data;
        // The name is decoded only to find the file; the resource is entered under the name as the
        // document has it, since that is what it is looked up by.
        const QString rel = Inside(n.Dir, QUrl::fromPercentEncoding(name.toUtf8()));
        const QFileInfo info(rel.isEmpty() ? QString() : QDir(FRoot).filePath(rel));
        if (!rel.isEmpty() && info.isFile() && !info.isSymLink() && info.size() <= MaxPictureBytes) {
          QFile pic(info.filePath());
          if (pic.open(QIODevice::ReadOnly))
            data = pic.readAll();
        } else {
          Problem(n.Rel, QStringLiteral("the picture \"%1\" is not a file in the folder; it is left out").arg(name.left(80)));
        }
        // Every picture gets its resource here, so the document never looks a name up itself; an
        // empty one is left out by the writer.
        doc.addResource(QTextDocument::ImageResource, QUrl(name), data);
      }
    return rtf::WriteString(doc);
  }

  // Turns what was read into project items. Sheets come before notes, because an aggregation note
  // points to its sheet; notes come before placements and links; relation lines and text links
  // come last, because they depend on what the canvases have already drawn.
  void Build() {
    for (int i = 0; i < FProject.RelationCount(); ++i) {
      TRelationItem* r = FProject.Relation(i);
      const QString caption = Text(r->Caption());
      // Where the project has several relations with one caption, the first is used.
      if (!FRelations.contains(caption))
        FRelations.insert(caption, r);
    }
    // Entered first so that an imported sheet does not take the caption of one already there.
    for (int i = 0; i < FProject.SheetCount(); ++i)
      FSheetCaptions.insert(Text(FProject.Sheet(i)->Caption()).toLower());

    // Notes in the order their ids give (the order they had), the others after them by name.
    std::stable_sort(FNotes.begin(), FNotes.end(), [](const TNoteFile& a, const TNoteFile& b) {
      return (a.Id < 0 ? INT_MAX : a.Id) < (b.Id < 0 ? INT_MAX : b.Id);
    });
    // Must follow the sort, as the indexes store positions in FNotes. If two notes carry the same
    // id, the first keeps it.
    for (std::size_t i = 0; i < FNotes.size(); ++i) {
      FByPath.insert(Key(FNotes[i].Rel), static_cast<int>(i));
      FByBase.emplace(FNotes[i].Base.toLower(), static_cast<int>(i));
      if (FNotes[i].Id >= 0 && !FById.contains(FNotes[i].Id))
        FById.insert(FNotes[i].Id, static_cast<int>(i));
    }

    // Sheets, one per canvas, in their old order where the canvases tell it.
    std::stable_sort(FCanvases.begin(), FCanvases.end(), [](const TCanvasIn& a, const TCanvasIn& b) {
      // A canvas without an index sorts last; among those the order of the walk remains.
      const int ia = a.Doc.JexSheet.Present && a.Doc.JexSheet.Index >= 0 ? a.Doc.JexSheet.Index : INT_MAX;
      const int ib = b.Doc.JexSheet.Present && b.Doc.JexSheet.Index >= 0 ? b.Doc.JexSheet.Index : INT_MAX;
      return ia < ib;
    });
    for (TCanvasIn& c : FCanvases) {
      // The maxima start at 0, so a sheet is measured from its origin even when it holds no boxes.
      long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = 0, maxY = 0;
      for (const TCanvasNode& node : c.Doc.Nodes) {
        minX = std::min<long long>(minX, node.X);
        minY = std::min<long long>(minY, node.Y);
        maxX = std::max<long long>(maxX, static_cast<long long>(node.X) + std::max(node.Width, MinNoteSize));
        maxY = std::max<long long>(maxY, static_cast<long long>(node.Y) + std::max(node.Height, MinNoteSize));
      }
      // Sheets start at 0, so contents reaching below 0 are moved in until they begin at the
      // margin. A box at X = -100 with width 200 gives a shift of 120 and then spans 20 to 220;
      // contents without negative coordinates stay where they are.
      FShift[&c] = {minX != LLONG_MAX && minX < 0 ? ImportMargin - minX : 0, minY != LLONG_MAX && minY < 0 ? ImportMargin - minY : 0};
      const auto [dx, dy] = FShift[&c];
      // The caption stored in the canvas comes before the file name, which may differ from it.
      const QString caption = c.Doc.JexSheet.Present && !c.Doc.JexSheet.Caption.trimmed().isEmpty() ? c.Doc.JexSheet.Caption : c.Base;
      c.Sheet = AddSheet(caption, &c.Doc.JexSheet, maxX + dx, maxY + dy);
      FSheetByPath.insert(Key(c.Rel), c.Sheet);
      // The first canvas of a name keeps the bare name; others remain reachable by their path.
      if (!FSheetByBase.contains(c.Base.toLower()))
        FSheetByBase.insert(c.Base.toLower(), c.Sheet);
    }
    // Sheets the notes name that have no canvas.
    for (TNoteFile& n : FNotes)
      for (const QString& s : n.Sheets)
        if (!FindSheet(n.Dir, s)) {
          TSheetItem* sheet = AddSheet(s.section(QLatin1Char('/'), -1), nullptr, 0, 0);
          FSheetByBase.insert(s.section(QLatin1Char('/'), -1).toLower(), sheet);
        }

    // Sizes and colours a note has on its canvases, for notes whose front matter gives none.
    QHash<const TNoteFile*, QSize> nodeSizes;
    QHash<const TNoteFile*, TColor> nodeColors;
    for (TCanvasIn& c : FCanvases)
      for (const TCanvasNode& node : c.Doc.Nodes)
        if (node.Type == QLatin1String("file"))
          if (TNoteFile* n = FindNote(c.Dir, node.File); n && !nodeSizes.contains(n)) {
            // The first box showing a note settles both size and colour; a later box is not asked,
            // even if the first had no colour.
            nodeSizes.insert(n, QSize(node.Width, node.Height));
            unsigned color = 0;
            if (ParseCanvasColor(node.Color, color))
              nodeColors.insert(n, color);
          }

    for (TNoteFile& n : FNotes) {
      TNote rec;
      rec.Caption = Model(n.Caption);
      // A note on no canvas gets the record's default size.
      const QSize size = nodeSizes.value(&n, QSize(rec.Width, rec.Height));
      // A width from the front matter wins; otherwise the box's width counts, raised to 20 if it
      // is smaller.
      rec.Width = n.Width > 0 ? n.Width : std::max(size.width(), MinNoteSize);
      rec.Height = n.Height > 0 ? n.Height : std::max(size.height(), MinNoteSize);
      if (n.HasColor)
        rec.Color = n.Color;
      else if (nodeColors.contains(&n))
        rec.Color = nodeColors.value(&n);
      if (n.Aggregation) {
        // Kind 0 together with AggSheet makes the note stand for a sheet. If the sheet is not
        // found, the record keeps its default kind.
        if (TSheetItem* aggregated = FindSheet(n.Dir, n.Aggregates)) {
          rec.NoteKind = 0;
          rec.AggSheet = aggregated;
        } else {
          Problem(n.Rel, QStringLiteral("the sheet \"%1\" it stands for is not in the folder; it is an ordinary note").arg(n.Aggregates.left(80)));
        }
      }
      bool refused = false;
      rec.PictureFile = Model(Location(n, n.Picture, refused));
      if (refused)
        Problem(n.Rel, QStringLiteral("the picture \"%1\" lies outside the folder; it is left out").arg(n.Picture.left(80)));
      rec.LogoFile = Model(Location(n, n.Logo, refused));
      if (refused)
        Problem(n.Rel, QStringLiteral("the logo \"%1\" lies outside the folder; it is left out").arg(n.Logo.left(80)));
      if (n.LogoPos >= 0)
        rec.LogoPos = n.LogoPos;
      rec.Text = RichText(n, n.Body.Text);
      // From here on the note can be linked, placed and found through n.Note.
      n.Note = FProject.AddNote(rec);
      ++FResult.Notes;
    }

    // Placements and the canvases' links.
    std::map<std::tuple<TNoteItem*, TNoteItem*, TRelationItem*>, int> drawn;
    for (TCanvasIn& c : FCanvases) {
      const auto [dx, dy] = FShift[&c];
      // Box ids count within one canvas only, so the table starts afresh for each.
      QHash<QString, TNoteItem*> nodeNotes;
      int leftOut = 0;
      for (const TCanvasNode& node : c.Doc.Nodes) {
        TNoteItem* note = nullptr;
        if (node.Type == QLatin1String("file") && node.File.endsWith(QLatin1String(".md"), Qt::CaseInsensitive)) {
          if (TNoteFile* n = FindNote(c.Dir, node.File))
            note = n->Note;
        } else if (node.Type == QLatin1String("file") && node.File.endsWith(QLatin1String(".canvas"), Qt::CaseInsensitive)) {
          note = AggregationNote(c, node);
        } else if (node.Type == QLatin1String("text")) {
          note = TextNote(node);
        }
        // Such boxes are counted and reported in one line per canvas instead of one by one.
        if (!note) {
          ++leftOut;
          continue;
        }
        // The same shift that went into the sheet's size, so the boxes lie within it.
        FProject.PlaceNoteAt(note, c.Sheet, static_cast<int>(node.X + dx), static_cast<int>(node.Y + dy));
        nodeNotes.insert(node.Id, note);
      }
      if (leftOut > 0)
        Problem(c.Rel, QStringLiteral("%1 boxes that are neither notes, note files nor sheets were left out").arg(leftOut));
      int skipped = 0;
      for (const TCanvasEdge& e : c.Doc.Edges) {
        // Gives null for an id that is unknown or whose box was left out.
        TNoteItem* a = nodeNotes.value(e.FromNode);
        TNoteItem* b = nodeNotes.value(e.ToNode);
        // A link from a note to itself is one of ours too.
        if (!a || !b) {
          ++skipped;
          continue;
        }
        // A connection with its only arrow at the start points backwards, so its ends are
        // exchanged and the link runs in the arrow's direction.
        if (e.FromEnd == QLatin1String("arrow") && e.ToEnd == QLatin1String("none"))
          std::swap(a, b);
        // The stored relation comes before the visible label, and without either Relation falls
        // back to "leads to".
        TRelationItem* r = Relation(e.JexRelation.isEmpty() ? e.Label : e.JexRelation);
        Link(a, b, r, c.Sheet, nullptr, &e);
        // Counts the drawn links by ends and relation, so that a relation line describing one of
        // them does not add it again.
        ++drawn[{a, b, r}];
      }
      if (skipped > 0)
        Problem(c.Rel, QStringLiteral("%1 connections whose ends are not notes were left out").arg(skipped));
    }

    // Sheets a note belongs to without being placed on them.
    for (TNoteFile& n : FNotes)
      for (const QString& s : n.Sheets)
        if (TSheetItem* sheet = FindSheet(n.Dir, s))
          FProject.PlaceNote(n.Note, sheet);

    // The notes' own relation lines, then their other links.
    for (TNoteFile& n : FNotes) {
      for (const TVaultRelationLine& line : n.Body.Relations) {
        TNoteFile* target = FindNote(n.Dir, line.Target);
        // Passed over without a report: the target is not among the notes that were read.
        if (!target)
          continue;
        TRelationItem* r = Relation(line.Relation);
        TSheetItem* sheet = line.Sheet.isEmpty() ? nullptr : FindSheet(n.Dir, line.Sheet);
        if (!sheet) {
          // A line without a usable sheet describes a link that a canvas draws. Each drawn link
          // answers for one line: with one connection and two equal lines, the first line is used
          // up and the second adds a link of its own.
          if (auto it = drawn.find({n.Note, target->Note, r}); it != drawn.end() && it->second > 0) {
            --it->second;
            continue;
          }
          sheet = SheetFor(n.Note, target->Note);
        }
        Link(n.Note, target->Note, r, sheet, &line, nullptr);
      }
      for (const QString& written : n.BodyLinks) {
        TNoteFile* target = FindNote(n.Dir, written);
        // A note mentioning itself in its text gets no link, whereas a relation line or a
        // connection to itself does.
        if (!target || target == &n)
          continue;
        const TRelationShip& out = n.Note->LinksOut();
        // Any link to the target is enough, whatever its relation or sheet, so a mention in the
        // text adds one only where nothing else joins the two notes.
        const bool linked = std::any_of(out.begin(), out.end(), [&](const TPoolItem* l) {
          return static_cast<const TLinkItem*>(l)->ToNote() == target->Note;
        });
        if (!linked)
          Link(n.Note, target->Note, Relation(QString()), SheetFor(n.Note, target->Note), nullptr, nullptr);
      }
      for (const TVaultAttachmentLine& a : n.Body.Attachments) {
        TAttachment rec;
        rec.Note = n.Note;
        // An attachment without a caption is shown by its target.
        rec.Caption = Model(a.Caption.isEmpty() ? a.Target : a.Caption);
        // Line breaks in the model are CR LF, as the data files and the editors keep them.
        rec.Description = Model(QString(a.Description).replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        // Decided from the wording of the target alone; everything else is treated as a file path
        // and goes through Location.
        const bool web = a.Target.contains(QLatin1String("://")) || a.Target.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
                         a.Target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
        if (web) {
          rec.LocationKind = 1;
          rec.Location = Model(a.Target);
        } else {
          bool refused = false;
          rec.Location = Model(Location(n, a.Target, refused));
          if (refused) {
            Problem(n.Rel, QStringLiteral("the attachment \"%1\" lies outside the folder; it is left out").arg(a.Target.left(80)));
            continue;
          }
        }
        FProject.AddAttachment(rec);
        ++FResult.Attachments;
      }
    }
  }

  // A box standing for another canvas: the aggregation note the box names, or a new one.
  TNoteItem* AggregationNote(const TCanvasIn& c, const TCanvasNode& node) {
    TSheetItem* aggregated = FindSheet(c.Dir, node.File);
    if (!aggregated)
      return nullptr;
    bool ok = false;
    // The box may carry the id a note has in its front matter, which FById turns into a position
    // in FNotes.
    const int id = node.JexNote.toInt(&ok);
    if (ok)
      if (auto it = FById.constFind(id); it != FById.constEnd()) {
        TNoteItem* note = FNotes[static_cast<std::size_t>(*it)].Note;
        // An id alone is not enough: the note must also stand for this same sheet, or a new one is
        // made. The notes have to be added before this runs, because the pointer is used without a
        // test.
        if (note->IsAggregation() && note->AggSheet() == aggregated)
          return note;
      }
    TNote rec;
    rec.NoteKind = 0;
    rec.AggSheet = aggregated;
    // A new note takes caption and colour from the sheet it stands for and its size from the box.
    rec.Caption = aggregated->Caption();
    rec.Color = aggregated->Color();
    rec.Width = std::max(node.Width, MinNoteSize);
    rec.Height = std::max(node.Height, MinNoteSize);
    ++FResult.Notes;
    return FProject.AddNote(rec);
  }

  // A text box of a canvas: its first line the caption, the rest the text.
  TNoteItem* TextNote(const TCanvasNode& node) {
    // "# Plan" followed by "Day one" gives the caption "Plan" and the text "Day one"; without a
    // line break the whole box is the caption and the text stays empty.
    const qsizetype eol = node.Text.indexOf(QLatin1Char('\n'));
    QString caption = (eol < 0 ? node.Text : node.Text.left(eol)).trimmed();
    while (caption.startsWith(QLatin1Char('#')))
      caption.remove(0, 1);
    TNote rec;
    // Trimmed a second time because a space is left once the heading marks are gone; if nothing
    // remains, the caption is "Text".
    rec.Caption = Model(caption.trimmed().isEmpty() ? QStringLiteral("Text") : caption.trimmed());
    rec.Width = std::max(node.Width, MinNoteSize);
    rec.Height = std::max(node.Height, MinNoteSize);
    unsigned color = 0;
    if (ParseCanvasColor(node.Color, color))
      rec.Color = color;
    // An empty record has no folder, so pictures named in the box are looked for from the top of
    // the vault.
    TNoteFile none;
    rec.Text = RichText(none, eol < 0 ? QString() : node.Text.mid(eol + 1));
    ++FResult.Notes;
    return FProject.AddNote(rec);
  }

  // Held by reference and not owned; it has to outlive the importer.
  TContainer& FProject;
  QString FRoot;
  std::vector<TNoteFile> FNotes;
  std::vector<TCanvasIn> FCanvases;
  // Key of the path to the position in FNotes.
  QHash<QString, int> FByPath;
  // A multimap, because notes in different folders may share a name.
  std::multimap<QString, int> FByBase;
  QHash<int, int> FById;
  QHash<QString, TSheetItem*> FSheetByPath;
  QHash<QString, TSheetItem*> FSheetByBase;
  // How far the contents of each canvas are moved right and down; worked out when the sheet is
  // made and used again when its notes are placed.
  QHash<const TCanvasIn*, std::pair<long long, long long>> FShift;
  // In lower case, from the project and from this import alike.
  QSet<QString> FSheetCaptions;
  QHash<QString, TRelationItem*> FRelations;
  TSheetItem* FFolderSheet = nullptr;
  TVaultImport FResult;
  // The full number, including problems that FResult no longer lists.
  int FProblemCount = 0;
};
} // namespace

// Shows at most 20 problems: with 25 it prints 20 lines and "and 5 more".
QString TVaultImport::Message() const {
  QString text = QStringLiteral("%1 notes, %2 sheets, %3 links and %4 attachments imported.").arg(Notes).arg(Sheets).arg(Links).arg(Attachments);
  if (!Problems.isEmpty()) {
    text += QStringLiteral("\nPassed over:");
    for (qsizetype i = 0; i < Problems.size() && i < 20; ++i)
      text += QLatin1String("\n  ") + Problems[i];
    if (Problems.size() > 20)
      text += QStringLiteral("\n  and %1 more").arg(Problems.size() - 20);
  }
  return text;
}

// Throws EInterchange when the folder cannot be read as a vault; the caller gets the counts and
// problems only on success.
TVaultImport ImportMarkdownVault(TContainer& project, const QString& folder) { return TImporter(project, folder).Run(); }
