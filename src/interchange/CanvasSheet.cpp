/*
 * Converts sheets to JSON Canvas documents and back. Exporting turns placed notes, their
 * attachments and the links between notes into nodes and edges, adding the Jex fields that let an
 * import recognise what it reads. Importing builds a new sheet in a fixed order: it decides which
 * nodes are attachments, works out the shift and the sheet's size, adds or reuses notes, then adds
 * attachments and links. The two directions depend on each other: the shape of attachment edges,
 * the text layout and the canvas file names written by one are matched by the other.
 */
#include "CanvasSheet.h"

#include "Container.h"
#include "InterchangeError.h"
#include "Items.h"
#include "JexSpline.h"
#include "Markdown.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QHash>
#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {
constexpr int AttachmentGap = 40;     // between a note and its attachments' nodes
constexpr int AttachmentWidth = 240;
constexpr int AttachmentHeight = 60;
constexpr int ImportMargin = 20;      // left of and above what is imported
// Smaller imported boxes are enlarged to this, both when the sheet's extent is measured and when
// the note is made, so the two agree.
constexpr int MinNoteSize = 20;       // the smallest box the sheet window keeps

// Model strings go out through Text and come in through Model; captions must take this route
// before they are compared with text from a canvas.
QString Text(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }
std::string Model(const QString& text) { return rtf::QStringToUtf8(text); }

// Takes either separator, whatever the platform, because a canvas may come from another one:
// "docs\a/b.png" gives "b.png". Without a separator both searches give -1 and the whole path is
// returned.
QString FileNamePart(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return cut >= 0 ? path.mid(cut + 1) : path;
}
} // namespace

// "Plan: A/B" becomes "Plan_ A_B.canvas". The import compares file nodes with this result to find
// sheets again, so a change to the replacement rules also stops older files from matching. The
// name always ends in ".canvas", which ExportAllSheetsToCanvas relies on when it cuts seven
// characters.
QString CanvasFileNameFor(const TSheetItem* sheet) {
  QString name = Text(sheet->Caption()).trimmed();
  for (QChar& c : name)
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
      c = QLatin1Char('_');
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("Sheet");
  return name + QStringLiteral(".canvas");
}

// Empty for a project without a file name or with a relative one. ImportCanvas takes empty as "not
// the same project", so such a project never gets its notes placed again.
QString CanvasProjectName(const TContainer& project) {
  const QString name = QFile::decodeName(QByteArray::fromStdString(project.FileName()));
  if (name.isEmpty() || !QFileInfo(name).isAbsolute())
    return QString();
  return QFileInfo(name).absoluteFilePath();
}

// With a NoteFile callback in naming, each note becomes a file node and attachments and pictures
// are left out; otherwise notes become text nodes with their attachments beside them. Links are
// written last, since they need the id of both their notes.
TCanvasDocument SheetToCanvas(TContainer& project, TSheetItem* sheet, const TCanvasNaming* naming) {
  TCanvasDocument doc;
  doc.JexProject = CanvasProjectName(project);
  doc.JexSheet.Present = true;
  doc.JexSheet.Caption = Text(sheet->Caption());
  doc.JexSheet.Color = CanvasColor(sheet->Color());
  doc.JexSheet.Width = sheet->Width();
  doc.JexSheet.Height = sheet->Height();
  doc.JexSheet.Zoom = sheet->Zoom();
  doc.JexSheet.Index = project.SheetPool().IndexOf(sheet);
  doc.JexSheet.Description = RtfToMarkdown(sheet->Description());
  const bool files = naming && naming->NoteFile;
  // Ids of the notes written so far; it also tells the link loop which notes have a node.
  std::unordered_map<const TNoteItem*, QString> ids;
  int attachments = 0;
  std::vector<std::pair<QString, QString>> attachmentEdges;
  const TRelationShip& positions = sheet->Positions();
  for (int i = 0; i < positions.MemberCount(); ++i) {
    auto* pos = positions.MemberAs<TPosItem>(i);
    TNoteItem* note = pos->Note();
    // A note placed twice is shown at its last position, as the window draws it.
    if (!pos->IsPlaced() || ids.count(note) || LastPositionOn(note, sheet) != pos)
      continue;
    TCanvasNode n;
    // The size is read before the note is added, so the first is "n1". The prefixes n and a keep
    // note and attachment ids apart.
    n.Id = QStringLiteral("n%1").arg(ids.size() + 1);
    ids.emplace(note, n.Id);
    n.X = pos->X();
    n.Y = pos->Y();
    n.Width = note->Width();
    n.Height = note->Height();
    n.Color = CanvasColor(note->Color());
    // The import reads this as an index into the note pool and checks the caption or sheet name as
    // well, since a place alone may by then belong to another note.
    n.JexNote = QString::number(project.NotePool().IndexOf(note));
    if (!files) {
      n.JexPicture = Text(note->PictureFile());
      n.JexLogo = Text(note->LogoFile());
      if (!note->LogoFile().empty())
        n.JexLogoPosition = note->LogoPos();
    }
    // Tested before the files case, so that a note standing for a sheet points to that sheet's
    // canvas in both modes.
    if (note->IsAggregation() && note->AggSheet()) {
      n.Type = QStringLiteral("file");
      n.File = naming && naming->SheetFile ? naming->SheetFile(note->AggSheet()) : CanvasFileNameFor(note->AggSheet());
    } else if (files) {
      n.Type = QStringLiteral("file");
      n.File = naming->NoteFile(note);
    } else {
      n.Type = QStringLiteral("text");
      // Caption, blank line, body: SplitText takes the first line back as the caption.
      n.Text = Text(note->Caption());
      const QString md = RtfToMarkdown(note->Text());
      if (!md.isEmpty())
        n.Text += QStringLiteral("\n\n") + md;
    }
    doc.Nodes.push_back(n);
    if (files)
      continue;
    const TRelationShip& atts = note->Attachments();
    for (int k = 0; k < atts.MemberCount(); ++k) {
      const auto* att = atts.MemberAs<TAttachItem>(k);
      TCanvasNode a;
      a.Id = QStringLiteral("a%1").arg(++attachments);
      // Attachments are stacked to the right of their note. For a note at 100, 50 that is 200
      // wide, the third one (k = 2) lies at x = 100 + 200 + 40 = 340 and y = 50 + 2 * 70 = 190.
      a.X = pos->X() + note->Width() + AttachmentGap;
      a.Y = pos->Y() + k * (AttachmentHeight + 10);
      a.Width = AttachmentWidth;
      a.Height = AttachmentHeight;
      if (att->LocationKind() == 1) {
        a.Type = QStringLiteral("link");
        a.Url = Text(att->Location());
      } else {
        a.Type = QStringLiteral("file");
        a.File = Text(att->Location());
      }
      a.JexCaption = Text(att->Caption());
      a.JexDescription = Text(att->Description());
      doc.Nodes.push_back(a);
      // Kept until all nodes are done, so the attachment edges come first and take the lowest edge
      // numbers.
      attachmentEdges.emplace_back(n.Id, a.Id);
    }
  }
  int edges = 0;
  for (const auto& [from, to] : attachmentEdges) {
    TCanvasEdge e;
    e.Id = QStringLiteral("e%1").arg(++edges);
    e.FromNode = from;
    e.ToNode = to;
    // No label and "none" at both ends is the form ImportCanvas accepts as a tie to an attachment.
    // ToEnd must be written out, because an empty one means an arrow and the file would come back
    // as a note of its own.
    e.FromEnd = QStringLiteral("none");
    e.ToEnd = QStringLiteral("none");
    doc.Edges.push_back(e);
  }
  const TRelationShip& links = sheet->Links();
  for (int i = 0; i < links.MemberCount(); ++i) {
    const auto* link = links.MemberAs<TLinkItem>(i);
    const auto from = ids.find(link->FromNote());
    const auto to = ids.find(link->ToNote());
    // A link is written only when both its notes got a node above; one to an unplaced note is
    // dropped.
    if (from == ids.end() || to == ids.end())
      continue;
    TCanvasEdge e;
    e.Id = QStringLiteral("e%1").arg(++edges);
    e.FromNode = from->second;
    e.ToNode = to->second;
    e.ToEnd = QStringLiteral("arrow");
    e.Color = CanvasColor(link->LineColor());
    if (link->Relation()) {
      // The caption is stored twice so that the relation is still found when the visible label has
      // been edited in another program.
      e.Label = Text(link->Relation()->Caption());
      e.JexRelation = e.Label;
    }
    e.JexLine = true;
    // Brings the values into the range of the format: any style but 0 becomes straight, a width of
    // 0 becomes 1 and one of 14 becomes 10.
    e.JexStyle = link->LineStyle() == 0 ? 0 : 1;
    e.JexWidth = std::clamp(link->LineWidth(), 1, 10);
    e.JexHandles[0] = link->Ctrl1X();
    e.JexHandles[1] = link->Ctrl1Y();
    e.JexHandles[2] = link->Ctrl2X();
    e.JexHandles[3] = link->Ctrl2Y();
    doc.Edges.push_back(e);
    // Receives the links actually written, in edge order. With NoteFile set there are no
    // attachment edges, so entry i belongs to doc.Edges[i].
    if (naming && naming->Drawn)
      naming->Drawn->push_back(link);
  }
  return doc;
}

int ExportAllSheetsToCanvas(TContainer& project, const QString& folder) {
  int written = 0;
  // Counts names in lower case, as "Plan" and "PLAN" are one file on some file systems. The first
  // keeps its name, the second becomes "PLAN (2).canvas".
  QHash<QString, int> used;
  for (int i = 0; i < project.SheetCount(); ++i) {
    TSheetItem* sheet = project.Sheet(i);
    QString name = CanvasFileNameFor(sheet);
    // Two sheets of one name would overwrite each other's file.
    if (const int n = used[name.toLower()]++; n > 0)
      name = name.chopped(7) + QStringLiteral(" (%1).canvas").arg(n + 1);
    WriteCanvasFile(SheetToCanvas(project, sheet), QDir(folder).filePath(name));
    ++written;
  }
  return written;
}

QString TCanvasImport::Message() const {
  if (SkippedEdges == 0)
    return QString();
  return SkippedEdges == 1
             ? QStringLiteral("1 connection was left out: a node it joins is missing, or it joins a node to itself.")
             : QStringLiteral("%1 connections were left out: a node they join is missing, or they join a node to itself.")
                   .arg(SkippedEdges);
}

namespace {
// The caption is the first line without a heading's hashes; the text is what follows.
void SplitText(const QString& text, QString& caption, QString& rest) {
  // "## Title" gives "Title", while "#tag" keeps its hash because no space follows. Seven hashes
  // are no heading either: the count stops at six and the next character is not a space. Without a
  // line break the rest is empty.
  const qsizetype eol = text.indexOf(QLatin1Char('\n'));
  caption = (eol < 0 ? text : text.left(eol)).trimmed();
  rest = eol < 0 ? QString() : text.mid(eol + 1);
  qsizetype hashes = 0;
  while (hashes < caption.size() && hashes < 6 && caption[hashes] == QLatin1Char('#'))
    ++hashes;
  if (hashes > 0 && hashes < caption.size() && caption[hashes] == QLatin1Char(' '))
    caption = caption.mid(hashes + 1).trimmed();
  if (caption.endsWith(QLatin1Char('\r')))
    caption.chop(1);
}

// Tells only whether the type could be an attachment; whether the node is one depends on its edges
// and is held in attachedTo.
bool IsAttachmentNode(const TCanvasNode& n) {
  return n.Type == QLatin1String("file") || n.Type == QLatin1String("link");
}
} // namespace

// Expects a document whose ids are unique, as ReadCanvas ensures: of two equal ids only the later
// node could be reached by edges. A new sheet is always added, even for an empty canvas.
TCanvasImport ImportCanvas(TContainer& project, const TCanvasDocument& doc, const std::string& sheetCaption) {
  TCanvasImport result;
  QHash<QString, int> index; // node id -> place in doc.Nodes
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i)
    index.insert(doc.Nodes[i].Id, static_cast<int>(i));

  // Attachments: a file or link node whose one edge is a plain tie from a text node.
  std::vector<int> edgeCount(doc.Nodes.size(), 0);
  for (const TCanvasEdge& e : doc.Edges) {
    if (auto it = index.constFind(e.FromNode); it != index.constEnd())
      ++edgeCount[static_cast<std::size_t>(*it)];
    // An edge from a node to itself counts once; an end that names no node is ignored.
    if (e.ToNode != e.FromNode)
      if (auto it = index.constFind(e.ToNode); it != index.constEnd())
        ++edgeCount[static_cast<std::size_t>(*it)];
  }
  std::vector<int> attachedTo(doc.Nodes.size(), -1);
  std::vector<bool> tieEdge(doc.Edges.size(), false);
  for (std::size_t k = 0; k < doc.Edges.size(); ++k) {
    const TCanvasEdge& e = doc.Edges[k];
    const auto from = index.constFind(e.FromNode);
    const auto to = index.constFind(e.ToNode);
    if (from == index.constEnd() || to == index.constEnd() || *from == *to)
      continue;
    const TCanvasNode& target = doc.Nodes[static_cast<std::size_t>(*to)];
    // An empty FromEnd means none but an empty ToEnd means an arrow, hence the two different
    // tests.
    const bool plain = e.Label.isEmpty() && e.FromEnd != QLatin1String("arrow") && e.ToEnd == QLatin1String("none");
    // The count of exactly one keeps a file joined to two notes, or to one by two edges, as a note
    // of its own. It also means attachedTo is set at most once per node.
    if (plain && IsAttachmentNode(target) && edgeCount[static_cast<std::size_t>(*to)] == 1 &&
        doc.Nodes[static_cast<std::size_t>(*from)].Type == QLatin1String("text")) {
      attachedTo[static_cast<std::size_t>(*to)] = *from;
      tieEdge[k] = true;
    }
  }

  // Everything is moved right and down when some of it lies left of or above the origin.
  long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = 0, maxY = 0;
  // Attached nodes are left out, as they get no box on the sheet and must not enlarge or shift it.
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i) {
    if (attachedTo[i] >= 0)
      continue;
    const TCanvasNode& n = doc.Nodes[i];
    minX = std::min<long long>(minX, n.X);
    minY = std::min<long long>(minY, n.Y);
    maxX = std::max<long long>(maxX, static_cast<long long>(n.X) + std::max(n.Width, MinNoteSize));
    maxY = std::max<long long>(maxY, static_cast<long long>(n.Y) + std::max(n.Height, MinNoteSize));
  }
  // With the leftmost node at -50, dx is 20 + 50 = 70 and that node lands at 20. The axes are
  // treated separately, and a canvas without nodes keeps LLONG_MAX and is not moved.
  const long long dx = minX != LLONG_MAX && minX < 0 ? ImportMargin - minX : 0;
  const long long dy = minY != LLONG_MAX && minY < 0 ? ImportMargin - minY : 0;

  TSheet sheetRec;
  sheetRec.Caption = sheetCaption;
  if (doc.JexSheet.Present) {
    unsigned color = 0;
    if (ParseCanvasColor(doc.JexSheet.Color, color))
      sheetRec.Color = color;
    sheetRec.Width = doc.JexSheet.Width;
    sheetRec.Height = doc.JexSheet.Height;
    sheetRec.Zoom = doc.JexSheet.Zoom;
    sheetRec.Description = MarkdownToRtf(doc.JexSheet.Description);
  }
  // A sheet we wrote keeps its size unless something sticks out; others get room around.
  const long long margin = doc.JexSheet.Present ? 0 : 2 * ImportMargin;
  // For another program's file with maxX 900 and dx 70 the sheet is at least 900 + 70 + 40 = 1010
  // wide. The sums are made in long long; within the limits of CanvasFile.h they fit an int again.
  sheetRec.Width = static_cast<int>(std::max<long long>(sheetRec.Width, maxX + dx + margin));
  sheetRec.Height = static_cast<int>(std::max<long long>(sheetRec.Height, maxY + dy + margin));
  // From here on the new sheet is among the project's sheets, which is why aggregatedSheet has to
  // pass over it.
  TSheetItem* sheet = project.AddSheet(sheetRec);
  result.Sheet = sheet;

  // A canvas we wrote from this very project names its notes; those still there (same place,
  // same caption, same kind) are placed again rather than copied.
  const QString projectName = CanvasProjectName(project);
  const bool sameProject = !projectName.isEmpty() && doc.JexProject == projectName;
  std::vector<bool> reused(doc.Nodes.size(), false);
  // Returns null when the node needs a new note. The index comes from a file, so it is checked as
  // a number, against the pool's count and with ContainsNote before the note is looked at.
  auto ownNote = [&](const TCanvasNode& n) -> TNoteItem* {
    if (!sameProject || n.JexNote.isEmpty())
      return nullptr;
    bool ok = false;
    const int k = n.JexNote.toInt(&ok);
    if (!ok || k < 0 || k >= project.NotePool().AllCount())
      return nullptr;
    auto* note = static_cast<TNoteItem*>(project.NotePool().AllItems(k));
    if (!project.ContainsNote(note))
      return nullptr;
    if (n.Type == QLatin1String("text")) {
      // Only the caption is compared, not the body: a note found this way is placed with the text
      // it has in the project.
      QString caption, rest;
      SplitText(n.Text, caption, rest);
      return !note->IsAggregation() && Text(note->Caption()) == caption ? note : nullptr;
    }
    if (n.Type == QLatin1String("file") && note->IsAggregation() && note->AggSheet())
      return CanvasFileNameFor(note->AggSheet()) == FileNamePart(n.File) ? note : nullptr;
    return nullptr;
  };
  // Elsewhere, one of our aggregation nodes stands for a sheet of its canvas's name when the
  // project has one.
  auto aggregatedSheet = [&](const TCanvasNode& n) -> TSheetItem* {
    // JexNote is required so that another program's link to a canvas file stays a file. The first
    // sheet with a matching name is taken.
    if (n.JexNote.isEmpty() || n.Type != QLatin1String("file") || !n.File.endsWith(QLatin1String(".canvas")))
      return nullptr;
    for (int k = 0; k < project.SheetCount(); ++k)
      if (project.Sheet(k) != sheet && CanvasFileNameFor(project.Sheet(k)) == FileNamePart(n.File))
        return project.Sheet(k);
    return nullptr;
  };

  std::vector<TNoteItem*> notes(doc.Nodes.size(), nullptr);
  // Fills notes[i] for the attachment and link steps; reused[i] marks notes that were already in
  // the project, which must not get their attachments twice.
  auto addNote = [&](std::size_t i) {
    const TCanvasNode& n = doc.Nodes[i];
    if (TNoteItem* own = ownNote(n)) {
      project.PlaceNoteAt(own, sheet, static_cast<int>(n.X + dx), static_cast<int>(n.Y + dy));
      notes[i] = own;
      reused[i] = true;
      ++result.Placed;
      return;
    }
    TNote rec;
    rec.Width = std::max(n.Width, MinNoteSize);
    rec.Height = std::max(n.Height, MinNoteSize);
    unsigned color = 0;
    // Without a usable colour, nodes other than groups keep the default of TNote.
    if (ParseCanvasColor(n.Color, color))
      rec.Color = color;
    else if (n.Type == QLatin1String("group"))
      rec.Color = 0x00F0F0F0; // a light box behind its members
    if (n.Type == QLatin1String("text")) {
      QString caption, rest;
      SplitText(n.Text, caption, rest);
      rec.Caption = Model(caption);
      rec.Text = MarkdownToRtf(rest);
    } else if (n.Type == QLatin1String("group")) {
      rec.Caption = Model(n.Label.isEmpty() ? QStringLiteral("Group") : n.Label);
    } else if (TSheetItem* aggregated = aggregatedSheet(n)) {
      // Caption and colour come from the sheet found and replace the colour read from the node.
      rec.NoteKind = 0;
      rec.AggSheet = aggregated;
      rec.Caption = aggregated->Caption();
      rec.Color = aggregated->Color();
    } else if (n.Type == QLatin1String("file")) {
      // "docs/a.md" with subpath "#intro" is captioned "a.md#intro". The file itself is attached
      // to this note further down.
      rec.Caption = Model(FileNamePart(n.File) + n.Subpath);
    } else {
      rec.Caption = Model(n.Url);
    }
    rec.PictureFile = Model(n.JexPicture);
    rec.LogoFile = Model(n.JexLogo);
    if (n.JexLogoPosition >= 0)
      rec.LogoPos = n.JexLogoPosition;
    TNoteItem* note = project.AddNote(rec);
    project.PlaceNoteAt(note, sheet, static_cast<int>(n.X + dx), static_cast<int>(n.Y + dy));
    notes[i] = note;
    ++result.Notes;
  };
  // Groups first: what is placed later is drawn on top.
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i)
    if (doc.Nodes[i].Type == QLatin1String("group"))
      addNote(i);
  // After this loop only attached nodes have no entry in notes.
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i)
    if (doc.Nodes[i].Type != QLatin1String("group") && attachedTo[i] < 0)
      addNote(i);

  auto attach = [&](TNoteItem* note, const TCanvasNode& n) {
    TAttachment rec;
    rec.Note = note;
    if (n.Type == QLatin1String("link")) {
      rec.LocationKind = 1;
      rec.Location = Model(n.Url);
      rec.Caption = Model(n.Url);
    } else {
      rec.LocationKind = 0;
      rec.Location = Model(n.File);
      rec.Caption = Model(FileNamePart(n.File));
    }
    // Our own caption takes precedence over the one made from the address or file name.
    if (!n.JexCaption.isEmpty())
      rec.Caption = Model(n.JexCaption);
    rec.Description = Model(n.JexDescription);
    project.AddAttachment(rec);
  };
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i) {
    if (!IsAttachmentNode(doc.Nodes[i]))
      continue;
    // A note placed again has its attachments already, and an aggregation note has none.
    const std::size_t owner = attachedTo[i] >= 0 ? static_cast<std::size_t>(attachedTo[i]) : i;
    if (reused[owner] || notes[owner]->IsAggregation())
      continue;
    attach(notes[owner], doc.Nodes[i]);
  }

  // Finds relations by exact caption, the first winning among equals. New ones are entered too, so
  // ten edges with one new label share a single relation.
  QHash<QString, TRelationItem*> relations;
  for (int i = 0; i < project.RelationCount(); ++i) {
    TRelationItem* r = project.Relation(i);
    const QString caption = Text(r->Caption());
    if (!relations.contains(caption))
      relations.insert(caption, r);
  }
  for (std::size_t k = 0; k < doc.Edges.size(); ++k) {
    if (tieEdge[k])
      continue;
    const TCanvasEdge& e = doc.Edges[k];
    const auto from = index.constFind(e.FromNode);
    const auto to = index.constFind(e.ToNode);
    if (from == index.constEnd() || to == index.constEnd() || *from == *to) {
      ++result.SkippedEdges;
      continue;
    }
    // Neither is null: an attached node has its tie as its only edge, and ties were passed over
    // above.
    TNoteItem* a = notes[static_cast<std::size_t>(*from)];
    TNoteItem* b = notes[static_cast<std::size_t>(*to)];
    // An arrow only at the start points the other way.
    if (e.FromEnd == QLatin1String("arrow") && e.ToEnd == QLatin1String("none"))
      std::swap(a, b);
    // The stored relation goes before the label, which may have been edited. An edge with neither
    // gets "leads to".
    const QString named = e.JexRelation.isEmpty() ? e.Label.trimmed() : e.JexRelation;
    const QString label = named.isEmpty() ? QStringLiteral("leads to") : named;
    // A reference into the hash: an unknown label enters as null and is filled in below. Nothing
    // may be inserted into relations while it is in use.
    TRelationItem*& relation = relations[label];
    if (!relation) {
      TRelation rec;
      rec.Caption = Model(label);
      relation = project.AddRelation(rec);
    }
    TLinkItem* link = project.AddLink(a, b, relation, sheet);
    if (!link)
      continue;
    unsigned color = 0;
    if (ParseCanvasColor(e.Color, color))
      link->SetLineColor(color);
    // Without these fields in the file the link keeps its own line settings instead of the
    // defaults of TCanvasEdge.
    if (e.JexLine) {
      link->SetLineStyle(e.JexStyle);
      link->SetLineWidth(e.JexWidth);
      link->SetCtrl1X(e.JexHandles[0]);
      link->SetCtrl1Y(e.JexHandles[1]);
      link->SetCtrl2X(e.JexHandles[2]);
      link->SetCtrl2Y(e.JexHandles[3]);
    }
    ++result.Links;
  }
  return result;
}

// "My.Plan.canvas" gives "My.Plan", as only the last suffix is removed. Case is ignored in the
// comparison: if "plan" and "Plan (2)" exist, "Plan.canvas" becomes "Plan (3)".
std::string ImportedSheetCaption(const TContainer& project, const QString& canvasFileName) {
  QString base = QFileInfo(canvasFileName).completeBaseName().trimmed();
  if (base.isEmpty())
    base = QStringLiteral("Canvas");
  QSet<QString> taken;
  for (int i = 0; i < project.SheetCount(); ++i)
    taken.insert(Text(project.Sheet(i)->Caption()).toLower());
  QString caption = base;
  for (int n = 2; taken.contains(caption.toLower()); ++n)
    caption = QStringLiteral("%1 (%2)").arg(base).arg(n);
  return Model(caption);
}
