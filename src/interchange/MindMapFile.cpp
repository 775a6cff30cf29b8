/*
 * Turns mind map XML into a TOutlineDocument and writes such a document back. The file and byte
 * readers wrap their source in a TXmlInput with the size limit and hand it to one streaming loop,
 * which keeps a stack of open nodes so that what it meets inside a node is credited to the
 * innermost one. Cross links are collected as pending arrows during the loop and resolved by ID
 * once it has ended. The writer walks the tree with an explicit stack instead of recursion and
 * puts a node's link, text and arrows before its children.
 */
#include "MindMapFile.h"

#include "XmlFiles.h"

#include <QHash>
#include <QXmlStreamWriter>

namespace {
// An arrow link as read. It may point at a node further down the file, so the destination stays an
// ID until every node is known.
struct TPendingArrow {
  int From;
  QString Destination;
  QString Label;
};
} // namespace

TOutlineDocument ReadMindMapFile(const QString& fileName) {
  TXmlInput input(fileName, MaxOutlineFileBytes);
  return ReadMindMap(input);
}

TOutlineDocument ReadMindMap(const QByteArray& bytes, const QString& name) {
  TXmlInput input(bytes, name, MaxOutlineFileBytes);
  return ReadMindMap(input);
}

TOutlineDocument ReadMindMap(TXmlInput& input) {
  QXmlStreamReader& xml = input.Xml;
  input.ReadRoot();
  if (xml.name() != QLatin1String("map"))
    input.Fail(QStringLiteral("this is not a mind map: the first element is <%1>, not <map>.").arg(xml.name().left(40)));
  if (!xml.attributes().hasAttribute(QLatin1String("version")))
    input.Fail(QStringLiteral("the <map> has no version."));

  TOutlineDocument doc;
  QHash<QString, int> ids;
  std::vector<TPendingArrow> arrows;
  std::vector<int> open; // the nodes whose elements are open, innermost last
  for (;;) {
    const QXmlStreamReader::TokenType token = input.Next();
    if (token == QXmlStreamReader::EndDocument)
      break;
    if (token == QXmlStreamReader::EndElement) {
      // Only node elements were pushed, so the end of another element must leave the stack alone.
      if (xml.name() == QLatin1String("node") && !open.empty())
        open.pop_back();
      continue;
    }
    if (token != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes attributes = xml.attributes();
    // -1 means that no node is open: doc.Add then makes a root, and content elements, which need a
    // node to belong to, are skipped.
    const int current = open.empty() ? -1 : open.back();
    if (xml.name() == QLatin1String("node")) {
      if (static_cast<int>(doc.Nodes.size()) >= MaxOutlineNodes)
        input.Fail(QStringLiteral("the map holds more than %L1 nodes, more than is read.").arg(MaxOutlineNodes));
      QString caption = attributes.value(QLatin1String("TEXT")).toString();
      // LOCALIZED_TEXT counts only when TEXT is absent; an empty TEXT stays an empty caption.
      if (!attributes.hasAttribute(QLatin1String("TEXT")))
        caption = attributes.value(QLatin1String("LOCALIZED_TEXT")).toString();
      const int node = doc.Add(current, caption);
      const QString id = attributes.value(QLatin1String("ID")).toString();
      // A node without an ID is kept, but no arrow can find it. A repeated ID is refused because
      // an arrow to it would be ambiguous.
      if (!id.isEmpty()) {
        if (ids.contains(id))
          input.Fail(QStringLiteral("the ID \"%1\" is used by an earlier node too.").arg(id.left(40)));
        ids.insert(id, node);
      }
      doc.Nodes.back().Link = attributes.value(QLatin1String("LINK")).toString();
      open.push_back(node);
    } else if (xml.name() == QLatin1String("richcontent") && current >= 0) {
      const QString type = attributes.value(QLatin1String("TYPE")).toString().toUpper();
      QString plain;
      const std::string text = ReadHtmlAsRtf(input, &plain);
      TOutlineNode& node = doc.Nodes[static_cast<std::size_t>(current)];
      // A rich caption replaces the one from TEXT, with line breaks and runs of blanks folded into
      // single spaces. A note overwrites details already stored, while details only fill an empty
      // text, so the result is the same whichever comes first.
      if (type == QLatin1String("NODE")) {
        node.Caption = plain.simplified();
      } else if (type == QLatin1String("NOTE") || (type == QLatin1String("DETAILS") && node.Text.empty())) {
        // Details show beside the node; a note, when there is one, is the longer text.
        if (!text.empty())
          node.Text = text;
      }
    } else if (xml.name() == QLatin1String("arrowlink") && current >= 0) {
      if (!attributes.hasAttribute(QLatin1String("DESTINATION")))
        input.Fail(QStringLiteral("an <arrowlink> has no DESTINATION."));
      arrows.push_back({current, attributes.value(QLatin1String("DESTINATION")).toString(),
                        attributes.value(QLatin1String("MIDDLE_LABEL")).toString()});
      // Moves past the end of the arrow link, so that elements inside it are not taken for content
      // of the node.
      xml.skipCurrentElement();
    } else if (xml.name() == QLatin1String("hook") && current >= 0 &&
               attributes.value(QLatin1String("NAME")).endsWith(QLatin1String("NodeNote.properties"))) {
      // The oldest maps keep a node's note as plain text in a hook.
      QString note;
      // readElementText and skipCurrentElement consume the end tag of the element they were called
      // on. The first hook end tag this condition sees is therefore the outer hook's own, even
      // when hooks are nested in it.
      while (input.Next() != QXmlStreamReader::EndElement || xml.name() != QLatin1String("hook")) {
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
          note += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.isStartElement())
          xml.skipCurrentElement();
        if (xml.hasError())
          input.Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(xml.errorString()));
      }
      TOutlineNode& node = doc.Nodes[static_cast<std::size_t>(current)];
      // The hook only fills a gap; text from an earlier rich content stays.
      if (node.Text.empty())
        node.Text = PlainTextToRtf(note);
    } else if (xml.name() != QLatin1String("node")) {
      // Icons, fonts, edges, clouds, attributes, other hooks: not carried.
      xml.skipCurrentElement();
      if (xml.hasError())
        input.Fail(QStringLiteral("the file is not well-formed XML (%1).").arg(xml.errorString()));
    }
  }
  if (doc.Nodes.empty())
    input.FailFile(QStringLiteral("the map holds no node."));
  for (const TPendingArrow& a : arrows) {
    const auto to = ids.constFind(a.Destination);
    if (to == ids.constEnd())
      ++doc.SkippedArrows;
    else
      doc.Arrows.push_back({a.From, *to, a.Label});
  }
  // Taken after the loop because a rich content inside the root may have replaced its caption.
  if (!doc.Roots.empty())
    doc.Title = doc.Nodes[static_cast<std::size_t>(doc.Roots.front())].Caption;
  return doc;
}

void WriteMindMapFile(const TOutlineDocument& doc, const QString& fileName) {
  // Groups the arrows by source node, so that each can be written inside its node's element;
  // arrows with an end outside doc.Nodes are dropped. The pointers stay valid because doc does not
  // change here.
  std::vector<std::vector<const TOutlineArrow*>> arrowsFrom(doc.Nodes.size());
  for (const TOutlineArrow& a : doc.Arrows)
    if (a.From >= 0 && static_cast<std::size_t>(a.From) < doc.Nodes.size() && a.To >= 0 &&
        static_cast<std::size_t>(a.To) < doc.Nodes.size())
      arrowsFrom[static_cast<std::size_t>(a.From)].push_back(&a);
  // Node 0 becomes ID_1, which leaves ID_0 free for the wrapping node.
  auto id = [](int node) { return QStringLiteral("ID_%1").arg(node + 1); };

  WriteXmlFile(fileName, doc.Depth() <= MaxIndentedDepth, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0.1"));
    // The map gets exactly one top node. Without roots the wrapper stands alone, so that
    // ReadMindMap still finds a node; with two or more roots it holds them.
    const bool wrapped = doc.Roots.size() != 1;
    if (wrapped) {
      xml.writeStartElement(QStringLiteral("node"));
      xml.writeAttribute(QStringLiteral("ID"), QStringLiteral("ID_0"));
      xml.writeAttribute(QStringLiteral("TEXT"), doc.Title);
    }
    // Depth first with a stack of its own: (node, next child to write, level below the root).
    struct TOpen {
      int Node;
      std::size_t Next;
      bool FirstLevel;
    };
    std::vector<TOpen> stack;
    // Opens the node's element and pushes it; the loop below closes it when its children are done.
    // QXmlStreamWriter takes attributes only directly after a start tag, so they must come before
    // the rich content and the arrows.
    auto start = [&](int index, bool firstLevel) {
      const TOutlineNode& n = doc.Nodes[static_cast<std::size_t>(index)];
      xml.writeStartElement(QStringLiteral("node"));
      xml.writeAttribute(QStringLiteral("ID"), id(index));
      if (!n.Link.isEmpty())
        xml.writeAttribute(QStringLiteral("LINK"), n.Link);
      if (firstLevel)
        xml.writeAttribute(QStringLiteral("POSITION"), QStringLiteral("right"));
      xml.writeAttribute(QStringLiteral("TEXT"), n.Caption);
      if (!n.Text.empty()) {
        xml.writeStartElement(QStringLiteral("richcontent"));
        xml.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("NOTE"));
        // Indenting inside the text would put spaces between words set in different styles.
        const bool indent = xml.autoFormatting();
        xml.setAutoFormatting(false);
        WriteRtfAsXhtml(xml, n.Text);
        xml.writeEndElement();
        xml.setAutoFormatting(indent);
      }
      for (const TOutlineArrow* a : arrowsFrom[static_cast<std::size_t>(index)]) {
        xml.writeEmptyElement(QStringLiteral("arrowlink"));
        xml.writeAttribute(QStringLiteral("DESTINATION"), id(a->To));
        xml.writeAttribute(QStringLiteral("ENDARROW"), QStringLiteral("Default"));
        xml.writeAttribute(QStringLiteral("STARTARROW"), QStringLiteral("None"));
        if (!a->Label.isEmpty())
          xml.writeAttribute(QStringLiteral("MIDDLE_LABEL"), a->Label);
      }
      stack.push_back({index, 0, false});
    };
    for (int root : doc.Roots) {
      start(root, wrapped);
      while (!stack.empty()) {
        TOpen& top = stack.back();
        const auto& kids = doc.Nodes[static_cast<std::size_t>(top.Node)].Children;
        if (top.Next < kids.size()) {
          // Next is advanced before start pushes onto the stack, since the push may move the
          // entries and leave top dangling.
          const int child = kids[top.Next++];
          // Without a wrapper the first level is the children of the single root, which are
          // started while only that root is on the stack.
          start(child, !wrapped && stack.size() == 1);
        } else {
          xml.writeEndElement();
          stack.pop_back();
        }
      }
    }
    if (wrapped)
      xml.writeEndElement();
    xml.writeEndElement();
  });
}
