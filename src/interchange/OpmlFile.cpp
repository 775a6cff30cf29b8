/*
 * Converts between OPML XML and a TOutlineDocument. The reader counts element depth itself and
 * keeps a stack of open outlines, so that it takes a title only from the head and outlines only
 * from an unbroken chain below the body; other elements are skipped whole. An outline with _jexRef
 * becomes a pending repeat instead of a node and is resolved against the _jexId table after the
 * loop. The writer first groups the "consists of" arrows by source, then walks the tree with its
 * own stack and writes those arrows as childless repeats.
 */
#include "OpmlFile.h"

#include "Rtf.h"
#include "XmlFiles.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace {
// The writer selects arrows by this exact label and the reader gives it to the repeats it
// resolves, so both sides must use the same text for a round trip.
const char* const ConsistsOf = "consists of";

struct TPendingRepeat {
  // The node the repeat stands under, or -1 at the top level.
  int Parent;
  QString Ref;
};
} // namespace

TOutlineDocument ReadOpmlFile(const QString& fileName) {
  TXmlInput input(fileName, MaxOutlineFileBytes);
  return ReadOpml(input);
}

TOutlineDocument ReadOpml(const QByteArray& bytes, const QString& name) {
  TXmlInput input(bytes, name, MaxOutlineFileBytes);
  return ReadOpml(input);
}

TOutlineDocument ReadOpml(TXmlInput& input) {
  QXmlStreamReader& xml = input.Xml;
  input.ReadRoot();
  if (xml.name() != QLatin1String("opml"))
    input.Fail(QStringLiteral("this is not an OPML outline: the first element is <%1>, not <opml>.").arg(xml.name().left(40)));
  if (!xml.attributes().hasAttribute(QLatin1String("version")))
    input.Fail(QStringLiteral("the <opml> has no version."));

  TOutlineDocument doc;
  QHash<QString, int> ids;
  std::vector<TPendingRepeat> repeats;
  bool body = false;
  int depth = 0;       // elements open below <opml>
  int bodyDepth = -1;  // the depth of <body> while inside it
  std::vector<int> open; // outline elements open: their node, or -1 for a repeat
  for (;;) {
    const QXmlStreamReader::TokenType token = input.Next();
    if (token == QXmlStreamReader::EndDocument)
      break;
    if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QLatin1String("outline") && !open.empty())
        open.pop_back();
      // Tested before depth is lowered: depth still counts the element now closing, so a match
      // means that the body itself ends.
      if (depth == bodyDepth)
        bodyDepth = -1;
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement)
      continue;
    // Each end tag the loop sees lowers depth again. A branch that consumes the end tag of its
    // element itself has to lower depth too, or later elements would seem too deep.
    ++depth;
    const QStringView name = xml.name();
    if (depth == 1 && name == QLatin1String("head")) {
      // The head is left open, so that its title arrives at depth 2.
      continue;
    } else if (depth == 2 && name == QLatin1String("title") && bodyDepth < 0) {
      doc.Title = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      if (xml.hasError())
        input.Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(xml.errorString()));
      --depth;
    } else if (depth == 1 && name == QLatin1String("body")) {
      body = true;
      bodyDepth = depth;
    } else if (bodyDepth >= 0 && name == QLatin1String("outline") &&
               static_cast<int>(open.size()) == depth - bodyDepth - 1) {
      // With the body at depth 1, a top outline is at depth 2 with 0 outlines open and its child
      // at depth 3 with 1 open; both meet size == depth - bodyDepth - 1.
      const QXmlStreamAttributes a = xml.attributes();
      const int parent = open.empty() ? -1 : open.back();
      if (!open.empty() && parent < 0)
        input.Fail(QStringLiteral("an <outline> with _jexRef holds outlines of its own."));
      if (a.hasAttribute(QLatin1String("_jexRef"))) {
        repeats.push_back({parent, a.value(QLatin1String("_jexRef")).toString()});
        // The -1 keeps the stack in step with the end tags and lets the test above refuse an
        // outline nested in a repeat.
        open.push_back(-1);
        continue;
      }
      if (!a.hasAttribute(QLatin1String("text")) && !a.hasAttribute(QLatin1String("title")))
        input.Fail(QStringLiteral("an <outline> has no text."));
      if (static_cast<int>(doc.Nodes.size()) >= MaxOutlineNodes)
        input.Fail(QStringLiteral("the outline holds more than %L1 items, more than is read.").arg(MaxOutlineNodes));
      // The text attribute wins whenever it is present, even if it is empty.
      const QString caption = a.value(QLatin1String(a.hasAttribute(QLatin1String("text")) ? "text" : "title")).toString();
      const int node = doc.Add(parent, caption);
      TOutlineNode& n = doc.Nodes.back();
      n.Text = PlainTextToRtf(a.value(QLatin1String("_note")).toString());
      // The first address that is not blank wins, so a feed entry with both htmlUrl and xmlUrl
      // links to its page.
      for (const char* key : {"url", "htmlUrl", "xmlUrl"})
        if (n.Link.isEmpty())
          n.Link = a.value(QLatin1String(key)).toString().trimmed();
      const QString id = a.value(QLatin1String("_jexId")).toString();
      if (!id.isEmpty()) {
        if (ids.contains(id))
          input.Fail(QStringLiteral("the _jexId \"%1\" is used by an earlier outline too.").arg(id.left(40)));
        ids.insert(id, node);
      }
      open.push_back(node);
    } else {
      xml.skipCurrentElement();
      if (xml.hasError())
        input.Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(xml.errorString()));
      --depth;
    }
  }
  // A body without outlines is accepted and gives a document without nodes.
  if (!body)
    input.FailFile(QStringLiteral("the outline has no <body>."));
  // Waits for the complete table, since a repeat may come before the outline it names. A repeat at
  // the top level has no parent to link from and is counted as skipped as well.
  for (const TPendingRepeat& r : repeats) {
    const auto to = ids.constFind(r.Ref);
    if (to == ids.constEnd() || r.Parent < 0)
      ++doc.SkippedArrows;
    else
      doc.Arrows.push_back({r.Parent, *to, QLatin1String(ConsistsOf)});
  }
  return doc;
}

void WriteOpmlFile(const TOutlineDocument& doc, const QString& fileName) {
  const std::size_t count = doc.Nodes.size();
  // repeatsUnder lists the targets of each source node; referenced marks the targets, so that only
  // outlines a repeat points at carry a _jexId.
  std::vector<std::vector<int>> repeatsUnder(count);
  std::vector<bool> referenced(count, false);
  for (const TOutlineArrow& a : doc.Arrows) {
    if (a.From < 0 || a.To < 0 || static_cast<std::size_t>(a.From) >= count || static_cast<std::size_t>(a.To) >= count)
      continue;
    if (a.Label != QLatin1String(ConsistsOf))
      continue;
    repeatsUnder[static_cast<std::size_t>(a.From)].push_back(a.To);
    referenced[static_cast<std::size_t>(a.To)] = true;
  }
  auto id = [](int node) { return QStringLiteral("n%1").arg(node + 1); };

  WriteXmlFile(fileName, doc.Depth() <= MaxIndentedDepth, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), doc.Title);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    auto attributes = [&](int index) {
      const TOutlineNode& n = doc.Nodes[static_cast<std::size_t>(index)];
      xml.writeAttribute(QStringLiteral("text"), n.Caption);
      if (!n.Text.empty()) {
        // A text that turns out blank once its formatting is removed gets no _note.
        const QString plain = rtf::PlainText(n.Text);
        if (!plain.trimmed().isEmpty())
          xml.writeAttribute(QStringLiteral("_note"), plain);
      }
      if (!n.Link.isEmpty()) {
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("link"));
        xml.writeAttribute(QStringLiteral("url"), n.Link);
      }
    };
    std::vector<std::pair<int, std::size_t>> stack; // node, next child
    auto start = [&](int index) {
      const auto& n = doc.Nodes[static_cast<std::size_t>(index)];
      // An empty element closes itself, so a leaf is not pushed and gets no writeEndElement. A
      // node that has only repeats still needs an open element to hold them.
      const bool leaf = n.Children.empty() && repeatsUnder[static_cast<std::size_t>(index)].empty();
      if (leaf)
        xml.writeEmptyElement(QStringLiteral("outline"));
      else
        xml.writeStartElement(QStringLiteral("outline"));
      attributes(index);
      if (referenced[static_cast<std::size_t>(index)])
        xml.writeAttribute(QStringLiteral("_jexId"), id(index));
      if (leaf)
        return;
      // The caption is written along with _jexRef, so a program that ignores that attribute still
      // shows an item here.
      for (int to : repeatsUnder[static_cast<std::size_t>(index)]) {
        xml.writeEmptyElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("text"), doc.Nodes[static_cast<std::size_t>(to)].Caption);
        xml.writeAttribute(QStringLiteral("_jexRef"), id(to));
      }
      stack.emplace_back(index, 0);
    };
    for (int root : doc.Roots) {
      start(root);
      while (!stack.empty()) {
        auto& [node, next] = stack.back();
        const auto& kids = doc.Nodes[static_cast<std::size_t>(node)].Children;
        if (next < kids.size()) {
          // The child's index is read and next advanced before start runs, because its
          // emplace_back may move the stack's entries and invalidate node and next.
          start(kids[next++]);
        } else {
          xml.writeEndElement();
          stack.pop_back();
        }
      }
    }
    xml.writeEndElement(); // body
    xml.writeEndElement(); // opml
  });
}
