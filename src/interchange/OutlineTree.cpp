/*
 * Flattens a sheet or a project into a TOutlineDocument, and lays such a document out as a new
 * sheet. On the way out, TOutlineBuilder makes trees from the "consists of" links, gives a note at
 * most one node, and records further parents and other links as arrows; the trees have to be built
 * before the links are added, since links find their ends through the nodes. On the way in,
 * ImportOutline works out sizes and positions in plain arrays and changes the project only once
 * the layout fits. Both directions rely on parents having lower indexes than their children.
 */
#include "OutlineTree.h"

#include "Container.h"
#include "InterchangeError.h"
#include "Items.h"
#include "Rtf.h"
#include "VCanvas.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {
const char* const ConsistsOf = "consists of";
const char* const LeadsTo = "leads to";

constexpr int Margin = 40;           // left of and above the laid out tree
constexpr int ColumnGap = 60;        // between a parent's column and its children's
constexpr int RowGap = 16;           // between neighbouring subtrees
constexpr int MinBoxWidth = 80;
// Boxes are clamped to this width and to MaxBoxHeight; the sizes of bands and slabs in
// ImportOutline count on it.
constexpr int MaxBoxWidth = 240;
constexpr int MinBoxHeight = 50;
constexpr int MaxBoxHeight = 200;

QString Text(const std::string& cp1252) { return rtf::Utf8ToQString(cp1252); }
std::string Model(const QString& text) { return rtf::QStringToUtf8(text); }

// Collects nodes and cross links, each note and each cross link once.
class TOutlineBuilder {
public:
  explicit TOutlineBuilder(TContainer& project) : FProject(project) {}

  TOutlineDocument Doc;

  void AddSheetTrees(TSheetItem* sheet, int parent);
  void AddNotesOnNoSheet(int parent);
  void AddLinks(const std::vector<TLinkItem*>& links);

private:
  int Emit(const TNoteItem* note, int parent);
  void AddArrow(int from, int to, const QString& label);

  TContainer& FProject;
  // Shared by the sheets of a project: a note placed on two of them gets its node from the first
  // one walked.
  std::unordered_map<const TNoteItem*, int> FNodeOf;
  // Parent and child pairs the tree already shows, which must not come back as "consists of"
  // arrows.
  std::set<std::pair<int, int>> FTreeEdges;
  std::set<std::tuple<int, int, QString>> FArrows;
};

// A link without a relation is not a tree edge.
bool IsConsistsOf(const TLinkItem* link) {
  return link->Relation() && link->Relation()->Caption() == ConsistsOf;
}

// Makes the node of a note. Callers look in FNodeOf first, because a second call would make a
// second node. A node has room for one link, so only the first attachment is carried.
int TOutlineBuilder::Emit(const TNoteItem* note, int parent) {
  const int node = Doc.Add(parent, Text(note->Caption()));
  TOutlineNode& n = Doc.Nodes[static_cast<std::size_t>(node)];
  n.Text = note->Text();
  if (note->Attachments().MemberCount() > 0)
    n.Link = Text(note->Attachments().MemberAs<TAttachItem>(0)->Location());
  FNodeOf.emplace(note, node);
  if (parent >= 0)
    FTreeEdges.emplace(parent, node);
  return node;
}

// Drops what would be no arrow of its own: a missing end (-1, as above a root), a note linked to
// itself, an edge of the tree, and an exact repeat. The same pair with another label is kept.
void TOutlineBuilder::AddArrow(int from, int to, const QString& label) {
  if (from < 0 || to < 0 || from == to)
    return;
  if (label == QLatin1String(ConsistsOf) && FTreeEdges.count({from, to}))
    return;
  if (FArrows.emplace(from, to, label).second)
    Doc.Arrows.push_back({from, to, label});
}

void TOutlineBuilder::AddSheetTrees(TSheetItem* sheet, int parent) {
  std::vector<TNoteItem*> notes;
  std::unordered_set<const TNoteItem*> onSheet;
  const TRelationShip& positions = sheet->Positions();
  for (int i = 0; i < positions.MemberCount(); ++i) {
    TNoteItem* note = positions.MemberAs<TPosItem>(i)->Note();
    // A note placed more than once on the sheet is listed once, at its first position.
    if (onSheet.insert(note).second)
      notes.push_back(note);
  }
  std::unordered_map<const TNoteItem*, std::vector<TNoteItem*>> children;
  std::unordered_set<const TNoteItem*> hasParent;
  const TRelationShip& links = sheet->Links();
  for (int i = 0; i < links.MemberCount(); ++i) {
    const auto* link = links.MemberAs<TLinkItem>(i);
    TNoteItem* from = link->FromNote();
    TNoteItem* to = link->ToNote();
    // Only links between two different notes of this sheet shape the tree. A note linked to itself
    // would otherwise count as having a parent and not be taken as a root.
    if (IsConsistsOf(link) && from != to && onSheet.count(from) && onSheet.count(to)) {
      children[from].push_back(to);
      hasParent.insert(to);
    }
  }
  // Kept per sheet and apart from FNodeOf: a note that got its node on an earlier sheet is still
  // expanded here, since it may have other children on this one.
  std::unordered_set<const TNoteItem*> expanded;
  const QString consistsOf = QLatin1String(ConsistsOf);
  // Depth first with a stack of its own: a chain of notes may be as long as the project.
  auto walk = [&](TNoteItem* root) {
    // With A over B and C, and both of these over D, the nodes are made in the order A, B, D, C. D
    // then comes off the stack a second time, already has its node, and becomes an arrow from C to
    // D.
    std::vector<std::pair<TNoteItem*, int>> stack{{root, parent}};
    while (!stack.empty()) {
      const auto [note, above] = stack.back();
      stack.pop_back();
      int node;
      if (const auto it = FNodeOf.find(note); it == FNodeOf.end()) {
        node = Emit(note, above);
      } else {
        node = it->second;
        AddArrow(above, node, consistsOf);
      }
      // Expanding a note only once is what ends the walk on a cycle: with A over B and B over A,
      // the return to A adds an arrow from B and stops there.
      if (!expanded.insert(note).second)
        continue;
      const auto kids = children.find(note);
      if (kids == children.end())
        continue;
      // Pushed in reverse, so that the first child is popped first and siblings keep the order of
      // their links.
      for (auto k = kids->second.rbegin(); k != kids->second.rend(); ++k)
        stack.emplace_back(*k, node);
    }
  };
  for (TNoteItem* note : notes)
    if (!hasParent.count(note))
      walk(note);
  // What is left lies on cycles no root leads into.
  for (TNoteItem* note : notes)
    if (!expanded.count(note))
      walk(note);
}

void TOutlineBuilder::AddNotesOnNoSheet(int parent) {
  int group = -1;
  for (int i = 0; i < FProject.NoteCount(); ++i) {
    const TNoteItem* note = FProject.Note(i);
    if (note->Positions().MemberCount() > 0 || FNodeOf.count(note))
      continue;
    // The group node is made together with its first note, so a project without such notes gets no
    // empty group.
    if (group < 0)
      group = Doc.Add(parent, QStringLiteral("Notes on no sheet"));
    Emit(note, group);
  }
}

void TOutlineBuilder::AddLinks(const std::vector<TLinkItem*>& links) {
  for (const TLinkItem* link : links) {
    const auto from = FNodeOf.find(link->FromNote());
    const auto to = FNodeOf.find(link->ToNote());
    if (from == FNodeOf.end() || to == FNodeOf.end())
      continue;
    QString label = link->Relation() ? Text(link->Relation()->Caption()) : QString();
    // An empty label stands for "leads to". Clearing it before AddArrow also merges such a link
    // with one between the same notes that has no relation.
    if (label == QLatin1String(LeadsTo))
      label.clear();
    AddArrow(from->second, to->second, label);
  }
}
} // namespace

// parent must be negative or the index of an existing node, so a parent always precedes its
// children in Nodes. The push_back may reallocate, so a reference into Nodes taken before a call
// must not be used after it.
int TOutlineDocument::Add(int parent, const QString& caption) {
  const int index = static_cast<int>(Nodes.size());
  TOutlineNode node;
  node.Caption = caption;
  node.Parent = parent;
  Nodes.push_back(std::move(node));
  if (parent < 0)
    Roots.push_back(index);
  else
    Nodes[static_cast<std::size_t>(parent)].Children.push_back(index);
  return index;
}

// One forward pass is enough, because a parent's depth is settled before its children are reached.
// Roots are at 0, so a chain of three nodes gives 2 and an empty document 0.
int TOutlineDocument::Depth() const {
  std::vector<int> depth(Nodes.size(), 0);
  int deepest = 0;
  for (std::size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].Parent >= 0) {
      depth[i] = depth[static_cast<std::size_t>(Nodes[i].Parent)] + 1;
      deepest = std::max(deepest, depth[i]);
    }
  return deepest;
}

TOutlineDocument SheetToOutline(TContainer& project, TSheetItem* sheet) {
  TOutlineBuilder builder(project);
  builder.Doc.Title = Text(sheet->Caption());
  builder.AddSheetTrees(sheet, -1);
  std::vector<TLinkItem*> links;
  for (int i = 0; i < sheet->Links().MemberCount(); ++i)
    links.push_back(sheet->Links().MemberAs<TLinkItem>(i));
  builder.AddLinks(links);
  // Doc is a member of the builder, not a local variable, so without std::move the whole document
  // would be copied.
  return std::move(builder.Doc);
}

TOutlineDocument ProjectToOutline(TContainer& project) {
  TOutlineBuilder builder(project);
  QString title = Text(TContainer::BaseName(project.FileName()));
  builder.Doc.Title = title.isEmpty() ? QStringLiteral("Project") : title;
  for (int i = 0; i < project.SheetCount(); ++i) {
    TSheetItem* sheet = project.Sheet(i);
    // Each sheet becomes a root with its trees below it. If a top note of this sheet already has a
    // node from an earlier one, it gets a "consists of" arrow from this sheet's node instead of a
    // second node.
    const int node = builder.Doc.Add(-1, Text(sheet->Caption()));
    builder.Doc.Nodes[static_cast<std::size_t>(node)].Text = sheet->Description();
    builder.AddSheetTrees(sheet, node);
  }
  // Comes before AddLinks, so that links to these notes find a node as well.
  builder.AddNotesOnNoSheet(-1);
  std::vector<TLinkItem*> links;
  for (int i = 0; i < project.LinkCount(); ++i)
    links.push_back(project.Link(i));
  builder.AddLinks(links);
  return std::move(builder.Doc);
}

QString TOutlineImport::Message() const {
  if (SkippedArrows == 0)
    return QString();
  return SkippedArrows == 1
             ? QStringLiteral("1 cross link was left out: the node it points at is missing.")
             : QStringLiteral("%1 cross links were left out: the nodes they point at are missing.").arg(SkippedArrows);
}

namespace {
bool LooksLikeWebAddress(const QString& link) {
  // A scheme of two letters or more ("https:", "mailto:"); "C:" is a drive.
  const qsizetype colon = link.indexOf(QLatin1Char(':'));
  // This also covers an address without a colon, where indexOf gives -1.
  if (colon < 2)
    return false;
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = link[i];
    // Rejects text whose colon comes later than a scheme's would, such as docs/a:b with its slash.
    if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')) || c.unicode() > 127)
      return false;
  }
  // A file: address has a scheme but names a file, so it is not counted as a web address.
  return link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? false : link[0].isLetter();
}

// Cuts after the last separator of either kind, so docs/plan.txt gives plan.txt. A path that ends
// in a separator would leave nothing and is returned whole.
QString FileNamePart(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return cut >= 0 && cut + 1 < path.size() ? path.mid(cut + 1) : path;
}
} // namespace

TOutlineImport ImportOutline(TContainer& project, const TOutlineDocument& doc, const std::string& sheetCaption,
                             const std::string& stepName) {
  TOutlineImport result;
  result.SkippedArrows = doc.SkippedArrows;
  const std::size_t count = doc.Nodes.size();

  // Box sizes from the captions, as the window wraps them.
  const QFontMetrics fm(TVCanvas::BaseFont());
  std::vector<int> width(count), height(count), depth(count, 0);
  int maxDepth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const TOutlineNode& n = doc.Nodes[i];
    const int text = fm.horizontalAdvance(n.Caption.left(400)) + 16;
    width[i] = std::clamp(text, MinBoxWidth, MaxBoxWidth);
    // Rounds up: a caption 500 wide gives text = 516 and (516 + 223) / 224 = 3 lines in a box
    // clamped to 240. An empty caption still counts as one line.
    const int lines = (text + MaxBoxWidth - 17) / (MaxBoxWidth - 16);
    height[i] = std::clamp(lines * fm.lineSpacing() + 20, MinBoxHeight, MaxBoxHeight);
    if (n.Parent >= 0) {
      depth[i] = depth[static_cast<std::size_t>(n.Parent)] + 1;
      maxDepth = std::max(maxDepth, depth[i]);
    }
  }
  // Columns as wide as their widest box.
  std::vector<long long> columnX(static_cast<std::size_t>(maxDepth) + 2, Margin);
  {
    std::vector<int> columnWidth(static_cast<std::size_t>(maxDepth) + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
      columnWidth[static_cast<std::size_t>(depth[i])] = std::max(columnWidth[static_cast<std::size_t>(depth[i])], width[i]);
    // A column starts where the widest box of the one before it ends, plus the gap: widths of 100
    // and 240 give starts at 40, 200 and 500. The last start belongs to no node, which is why
    // columnX has maxDepth + 2 entries.
    for (int d = 0; d <= maxDepth; ++d)
      columnX[static_cast<std::size_t>(d) + 1] = columnX[static_cast<std::size_t>(d)] + columnWidth[static_cast<std::size_t>(d)] + ColumnGap;
  }
  // Preorder without recursion; then each subtree's height from its children's, bottom up.
  std::vector<int> order;
  order.reserve(count);
  {
    // Filled in reverse, here and for the children, so that nodes leave the stack in document
    // order.
    std::vector<int> stack(doc.Roots.rbegin(), doc.Roots.rend());
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      order.push_back(i);
      const auto& kids = doc.Nodes[static_cast<std::size_t>(i)].Children;
      stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
  }
  std::vector<long long> extent(count, 0), childSpan(count, 0), top(count, 0);
  // Read backwards, the preorder gives children before their parent, so their extents are ready
  // when they are summed. Three childless boxes of height 50 span 3 * (50 + 16) - 16 = 182.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto i = static_cast<std::size_t>(*it);
    long long span = 0;
    for (int c : doc.Nodes[i].Children)
      span += extent[static_cast<std::size_t>(c)] + RowGap;
    if (span > 0)
      span -= RowGap;
    childSpan[i] = span;
    extent[i] = std::max<long long>(height[i], span);
  }
  long long nextTop = Margin;
  for (int r : doc.Roots) {
    top[static_cast<std::size_t>(r)] = nextTop;
    nextTop += extent[static_cast<std::size_t>(r)] + RowGap;
  }
  std::vector<long long> x(count, 0), y(count, 0);
  long long treeWidth = 0, treeHeight = 0;
  // In preorder a node's top has been set, by its parent or by the loop over the roots, before it
  // is used here.
  for (int index : order) {
    const auto i = static_cast<std::size_t>(index);
    x[i] = columnX[static_cast<std::size_t>(depth[i])];
    // Whichever is shorter, the box or the span of its children, is centred in the extent. In an
    // extent of 182 a box of 50 starts 66 below top; beside a box of 200, children spanning 116
    // start 42 below top.
    y[i] = top[i] + (extent[i] - height[i]) / 2;
    long long childTop = top[i] + (extent[i] - childSpan[i]) / 2;
    for (int c : doc.Nodes[i].Children) {
      top[static_cast<std::size_t>(c)] = childTop;
      childTop += extent[static_cast<std::size_t>(c)] + RowGap;
    }
    treeWidth = std::max(treeWidth, x[i] + width[i]);
    treeHeight = std::max(treeHeight, y[i] + height[i]);
  }
  // A sheet holds a million units each way. A tree wider than that is cut into bands of
  // columns put one below the other; one taller than that (then) into slabs put side by side.
  // Each piece moves whole, so boxes never come to overlap.
  constexpr long long Band = SheetUnitLimit - 4 * Margin - MaxBoxWidth - ColumnGap;
  constexpr long long Slab = SheetUnitLimit - 4 * Margin - MaxBoxHeight - RowGap;
  if (treeWidth + Margin > SheetUnitLimit) {
    for (std::size_t i = 0; i < count; ++i) {
      // The left edge decides, and a column shares it, so no column is split. With a limit of one
      // million Band is 999540: x = 1200000 falls in band 1 and becomes 200460 + 40 = 200500, and
      // y moves down by the tree's height plus 32.
      const long long band = x[i] / Band;
      x[i] = x[i] - band * Band + Margin;
      y[i] += band * (treeHeight + 2 * RowGap);
    }
    // Worked out before treeWidth is replaced, since the number of bands comes from the old width.
    // The new width is the farthest a band can reach, the widest box at its right end included.
    treeHeight = (treeWidth / Band + 1) * (treeHeight + 2 * RowGap);
    treeWidth = Band + Margin + MaxBoxWidth;
  }
  // A tree already cut into bands is nearly as wide as a sheet. If it needs slabs too, two or more
  // of those widths stand side by side and the check below refuses it.
  if (treeHeight + Margin > SheetUnitLimit) {
    for (std::size_t i = 0; i < count; ++i) {
      const long long slab = y[i] / Slab;
      y[i] = y[i] - slab * Slab + Margin;
      x[i] += slab * (treeWidth + ColumnGap);
    }
    treeWidth = (treeHeight / Slab + 1) * (treeWidth + ColumnGap);
    treeHeight = Slab + Margin + MaxBoxHeight;
  }
  // Thrown before the step is opened and the sheet added, so the project is still unchanged.
  if (treeWidth + Margin > SheetUnitLimit)
    throw EInterchange("The tree is too large to be laid out on one sheet: it is both very deep and very wide.");

  // One undo takes the whole import back; a failure on the way leaves nothing behind.
  TStepScope step(project.History(), stepName);
  TSheet sheetRec;
  sheetRec.Caption = sheetCaption;
  // The sheet keeps at least the size a new TSheet comes with and grows with the tree up to the
  // limit.
  sheetRec.Width = static_cast<int>(std::min<long long>(SheetUnitLimit, std::max<long long>(sheetRec.Width, treeWidth + Margin)));
  sheetRec.Height = static_cast<int>(std::min<long long>(SheetUnitLimit, std::max<long long>(sheetRec.Height, treeHeight + Margin)));
  TSheetItem* sheet = project.AddSheet(sheetRec);
  result.Sheet = sheet;

  QHash<QString, TRelationItem*> relations;
  for (int i = 0; i < project.RelationCount(); ++i) {
    TRelationItem* r = project.Relation(i);
    const QString caption = Text(r->Caption());
    // Where several relations share a caption, the first one is used.
    if (!relations.contains(caption))
      relations.insert(caption, r);
  }
  // Finds a relation by its caption or creates it. r refers to the entry in the hash, so a
  // relation made here is found again by the next call with the same label.
  auto relation = [&](const QString& label) {
    TRelationItem*& r = relations[label];
    if (!r) {
      TRelation rec;
      rec.Caption = Model(label);
      r = project.AddRelation(rec);
    }
    return r;
  };

  // Indexed like doc.Nodes although it is filled in preorder, so that the links below can look up
  // both ends by node index.
  std::vector<TNoteItem*> notes(count, nullptr);
  for (int index : order) {
    const auto i = static_cast<std::size_t>(index);
    const TOutlineNode& n = doc.Nodes[i];
    TNote rec;
    QString caption = n.Caption.simplified();
    rec.Caption = Model(caption);
    rec.Text = n.Text;
    rec.Width = width[i];
    rec.Height = height[i];
    TNoteItem* note = project.AddNote(rec);
    notes[i] = note;
    project.PlaceNoteAt(note, sheet, static_cast<int>(x[i]), static_cast<int>(y[i]));
    ++result.Notes;
    if (!n.Link.isEmpty()) {
      TAttachment att;
      att.Note = note;
      att.Location = Model(n.Link);
      // The kind also decides the caption: a web address is shown whole, a file by its name only.
      att.LocationKind = LooksLikeWebAddress(n.Link) ? 1 : 0;
      att.Caption = Model(att.LocationKind == 1 ? n.Link : FileNamePart(n.Link));
      project.AddAttachment(att);
      ++result.Attachments;
    }
  }
  // An outline without nodes adds no relation to the project.
  TRelationItem* consistsOf = count > 0 ? relation(QLatin1String(ConsistsOf)) : nullptr;
  for (int index : order) {
    const TOutlineNode& n = doc.Nodes[static_cast<std::size_t>(index)];
    if (n.Parent >= 0 && project.AddLink(notes[static_cast<std::size_t>(n.Parent)], notes[static_cast<std::size_t>(index)], consistsOf, sheet))
      ++result.Links;
  }
  for (const TOutlineArrow& a : doc.Arrows) {
    if (a.From < 0 || a.To < 0 || static_cast<std::size_t>(a.From) >= count || static_cast<std::size_t>(a.To) >= count || a.From == a.To)
      continue;
    // A blank label comes in as "leads to", which matches the label AddLinks clears on the way
    // out.
    const QString label = a.Label.trimmed().isEmpty() ? QLatin1String(LeadsTo) : a.Label.trimmed();
    if (project.AddLink(notes[static_cast<std::size_t>(a.From)], notes[static_cast<std::size_t>(a.To)], relation(label), sheet))
      ++result.Links;
  }
  return result;
}
