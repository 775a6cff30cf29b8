#pragma once
// Outlines in OPML 2.0: <opml version="2.0"> with <head> (its <title>) and <body> holding
// <outline text="..."> elements nested as the outline's tree.
//
// Read: text is the caption (title when there is no text), _note the text (plain), url,
// htmlUrl or xmlUrl the link. Refused with a message naming the file and the line: malformed
// XML, another root element, no version, no <body>, an outline with neither text nor title,
// entity declarations, more than MaxOutlineNodes outlines, a file over MaxOutlineFileBytes.
//
// Written: the document's title in the head, each node an outline with its text as _note
// (plain text), a link as type="link" and url. An outline has no cross links; those labelled
// "consists of" (a note with a second parent) are written as a childless repeat of the note
// under its other parent carrying _jexRef, the id the first outline carries as _jexId, which
// reading turns back into one note with two parents. Other cross links are not written.
#include "OutlineTree.h"

#include <QByteArray>
#include <QString>

class TXmlInput;

TOutlineDocument ReadOpmlFile(const QString& fileName);
// The same from bytes; messages call them name.
TOutlineDocument ReadOpml(const QByteArray& bytes, const QString& name);
TOutlineDocument ReadOpml(TXmlInput& input);
void WriteOpmlFile(const TOutlineDocument& doc, const QString& fileName);
