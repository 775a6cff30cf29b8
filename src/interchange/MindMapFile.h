#pragma once
// Mind maps in the ".mm" format: <map version="..."> holding <node TEXT="..." ID="...">
// elements nested as the map's tree, with <richcontent TYPE="NOTE"> (an XHTML note) and
// <arrowlink DESTINATION="..."> (a cross link) inside a node, and LINK="..." for a node's
// hyperlink.
//
// Read: TEXT (or a rich node text's plain text) is the caption, the NOTE and DETAILS rich
// contents the text, LINK the link, each arrow link a cross link labelled by its middle label.
// Icons, fonts, colours, clouds, edges, attributes and other elements are passed over.
// Refused with a message naming the file and the line: malformed XML, another root element, a
// map without version, a node with an ID used before, an arrow link without DESTINATION,
// entity declarations, more than MaxOutlineNodes nodes, a file over MaxOutlineFileBytes, a map
// without nodes. Arrow links to IDs the map lacks are left out and counted.
//
// Written: one root node (the document's own, or a node of its title holding its roots), the
// first level placed to the right, notes as XHTML rich content, cross links as arrow links with
// an arrow at the destination and the label in MIDDLE_LABEL ("leads to" has none).
#include "OutlineTree.h"

#include <QByteArray>
#include <QString>

class TXmlInput;

TOutlineDocument ReadMindMapFile(const QString& fileName);
// The same from bytes; messages call them name.
TOutlineDocument ReadMindMap(const QByteArray& bytes, const QString& name);
TOutlineDocument ReadMindMap(TXmlInput& input);
void WriteMindMapFile(const TOutlineDocument& doc, const QString& fileName);
