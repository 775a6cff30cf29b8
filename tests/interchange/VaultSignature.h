#pragma once
// What a project holds as a Markdown folder carries it, as comparable text lines: each note with
// its kind, colour, size, picture, logo, text (as Markdown) and attachments; each sheet with its
// colour, size and the notes placed on it (or belonging to it unplaced); each link with its
// sheet, relation type, pen and handles. Notes are told apart by caption, so the projects
// compared should not repeat a caption with different contents.
#include "Container.h"
#include "Items.h"
#include "Markdown.h"
#include "Rtf.h"

#include <QFileInfo>
#include <QStringList>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

struct TVaultSignature {
  std::vector<std::string> Notes, Sheets, Links;
};

inline std::string VaultFileName(const std::string& path) {
  // Files come back from the folder they were copied into; their names stay.
  return path.empty() ? std::string() : QFileInfo(rtf::Utf8ToQString(path)).fileName().toStdString();
}

// Markdown keeps no spaces at the ends of lines.
inline std::string MarkdownText(const std::string& rtf) {
  QStringList lines = RtfToMarkdown(rtf).split(QLatin1Char('\n'));
  for (QString& l : lines)
    while (l.endsWith(QLatin1Char(' ')))
      l.chop(1);
  return lines.join(QLatin1Char('\n')).toStdString();
}

inline TVaultSignature VaultSignatureOf(const TContainer& p, bool fileNamesOnly) {
  TVaultSignature s;
  auto loc = [&](const std::string& l) { return fileNamesOnly ? VaultFileName(l) : l; };
  for (int i = 0; i < p.NoteCount(); ++i) {
    const TNoteItem* n = p.Note(i);
    std::string line = n->Caption() + " | " + (n->IsAggregation() ? "agg " + (n->AggSheet() ? n->AggSheet()->Caption() : "?") : "note") +
                       " | " + std::to_string(n->Color()) + " " + std::to_string(n->Width()) + "x" + std::to_string(n->Height()) +
                       " | " + loc(n->PictureFile()) + " | " + loc(n->LogoFile()) +
                       (n->LogoFile().empty() ? std::string() : " @" + std::to_string(n->LogoPos())) + " | " +
                       MarkdownText(n->Text());
    for (const TPoolItem* item : n->Attachments()) {
      const auto* a = static_cast<const TAttachItem*>(item);
      line += " | att " + a->Caption() + " " + std::to_string(a->LocationKind()) + " " +
              (a->LocationKind() == 1 ? a->Location() : loc(a->Location())) + " " + a->Description();
    }
    s.Notes.push_back(line);
  }
  for (int i = 0; i < p.SheetCount(); ++i) {
    const TSheetItem* sh = p.Sheet(i);
    std::vector<std::string> placed;
    for (const TPoolItem* item : sh->Positions()) {
      const auto* pos = static_cast<const TPosItem*>(item);
      placed.push_back(pos->Note()->Caption() + (pos->IsPlaced() ? " at " + std::to_string(pos->X()) + "," + std::to_string(pos->Y()) : " unplaced"));
    }
    std::sort(placed.begin(), placed.end());
    std::string line = sh->Caption() + " | " + std::to_string(sh->Color()) + " " + std::to_string(sh->Width()) + "x" +
                       std::to_string(sh->Height()) + " zoom " + std::to_string(sh->Zoom()) + " | " +
                       MarkdownText(sh->Description());
    for (const std::string& pl : placed)
      line += " | " + pl;
    s.Sheets.push_back(line);
  }
  for (int i = 0; i < p.LinkCount(); ++i) {
    const TLinkItem* l = p.Link(i);
    s.Links.push_back(l->FromNote()->Caption() + " -> " + l->ToNote()->Caption() + " | " + l->Relation()->Caption() + " on " +
                      l->Sheet()->Caption() + " | " + std::to_string(l->LineColor()) + " w" + std::to_string(l->LineWidth()) +
                      " s" + std::to_string(l->LineStyle()) + " " + std::to_string(l->Ctrl1X()) + "," + std::to_string(l->Ctrl1Y()) +
                      "," + std::to_string(l->Ctrl2X()) + "," + std::to_string(l->Ctrl2Y()));
  }
  std::sort(s.Notes.begin(), s.Notes.end());
  std::sort(s.Links.begin(), s.Links.end());
  return s;
}
