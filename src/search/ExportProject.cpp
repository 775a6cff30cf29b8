#include "ExportProject.h"

#include "Container.h"
#include "ContainerSearch.h"
#include "DataFormat.h"
#include "Items.h"

#include <charconv>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

TExportMode ExportModeOf(std::string_view mode) { return mode == "ExBig" ? TExportMode::Big : TExportMode::Small; }

std::vector<std::string> TExportFiles::All() const {
  return {Header, Sheets, SheetMap, Candidates, Notes, NoteMap, Positions, Relations, LinkSheets, LinkSheetsOnce, Links,
          Attachments};
}

TExportFiles ExportFileNames(const std::string& base) {
  TExportFiles f;
  f.Header = base + ".jex";
  // The data files get exactly the names the loader derives from the header's name.
  const TDataFileNames data = TContainer::DataFileNames(f.Header);
  f.Sheets = data.Sheets;
  f.SheetMap = base + "_shtX.dat";
  f.Candidates = base + "_xNot1.dat";
  f.Notes = data.Notes;
  f.NoteMap = base + "_notX.dat";
  f.Positions = data.Positions;
  f.Relations = data.Relations;
  f.LinkSheets = base + "_lnk1.dat";
  f.LinkSheetsOnce = base + "_lnk2.dat";
  f.Links = data.Links;
  f.Attachments = data.Attachments;
  return f;
}

std::string ExportBase(const std::string& folder, const std::string& fileName) {
  if (!folder.empty() && folder.back() == '/') return folder + fileName;
  return folder + "/" + fileName;
}

TExportTarget CheckExportTarget(const std::string& folder, const std::string& fileName) {
  if (folder.empty()) return TExportTarget::NoFolder;
  if (fileName.empty()) return TExportTarget::NoFileName;
  if (fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
    return TExportTarget::BadFileName;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return TExportTarget::FolderMissing;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return TExportTarget::FolderReadOnly;
  for (const std::string& file : ExportFileNames(ExportBase(folder, fileName)).All())
    if (::access(file.c_str(), F_OK) == 0) return TExportTarget::FilesExist;
  return TExportTarget::Ok;
}

std::string ExportTargetMessage(TExportTarget target, const std::string& folder, const std::string& fileName) {
  switch (target) {
  case TExportTarget::Ok: return {};
  case TExportTarget::NoFolder: return "Please choose the folder to export to.";
  case TExportTarget::NoFileName: return "Please enter a file name for the exported project.";
  case TExportTarget::BadFileName:
    return "The file name \"" + fileName + "\" cannot be used: enter a name without \"/\".";
  case TExportTarget::FolderMissing: return "The folder \"" + folder + "\" does not exist.";
  case TExportTarget::FolderReadOnly: return "The folder \"" + folder + "\" cannot be written to.";
  case TExportTarget::FilesExist:
    return "The folder \"" + folder + "\" already holds a project named \"" + fileName +
           "\".\nDo you want to replace its files?";
  }
  return {};
}

namespace {

void AppendInt(std::string& out, long long v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// "a·b·" CR LF: the map files' line.
void AppendPair(std::string& out, long long a, long long b) {
  AppendInt(out, a);
  out.push_back(jexdata::FieldSep);
  AppendInt(out, b);
  out.push_back(jexdata::FieldSep);
  out += "\r\n";
}

// The export's files, each streamed in chunks to its temporary (the candidate file alone runs to
// tens of megabytes on a large project: one buffer per file, copied again for a single huge write,
// cost more than the writing itself). Nothing replaces a file until every temporary is complete.
struct TExportWriters {
  explicit TExportWriters(const TExportFiles& f)
      : Sheets(f.Sheets), SheetMap(f.SheetMap), Candidates(f.Candidates), Notes(f.Notes), NoteMap(f.NoteMap),
        Positions(f.Positions), Relations(f.Relations), LinkSheets(f.LinkSheets), LinkSheetsOnce(f.LinkSheetsOnce),
        Links(f.Links), Attachments(f.Attachments) {}
  jexdata::TRecordWriter Sheets, SheetMap, Candidates, Notes, NoteMap, Positions, Relations, LinkSheets,
      LinkSheetsOnce, Links, Attachments;
};

void WriteRecords(TContainer& p, TExportMode mode, jexdata::TTextEncoding enc, TExportWriters& w) {
  const bool big = mode == TExportMode::Big;

  // Sheets in Items order; a sheet's new number is its place among them.
  std::vector<TSheetItem*> sheets;
  std::unordered_map<const TSheetItem*, int> sheetNumber;
  for (int i = 0; i < p.SheetCount(); ++i) {
    TSheetItem* s = p.Sheet(i);
    if (sheetNumber.emplace(s, static_cast<int>(sheets.size())).second) sheets.push_back(s);
  }
  w.Sheets.Out().append(jexdata::SheetMarker);
  w.Sheets.Out() += "\r\n";
  if (big) {
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      jexdata::AppendSheetLine(w.Sheets.Out(), sheets[i]->Index(), sheets[i]->Data(), enc);
      w.Sheets.EndRecord();
      AppendPair(w.SheetMap.Out(), static_cast<long long>(i), sheets[i]->Index());
      w.SheetMap.EndRecord();
    }
  }

  // Candidate notes: those with a position on an exported sheet (position order), then the
  // notes of the note pool; each note is exported once, at its first candidate. Notes are told
  // apart by identity: distinct notes may share a caption (every new one is "New Note").
  struct TCandidate {
    TNoteItem* Note;
    bool Placed;
  };
  std::vector<TCandidate> candidates;
  for (int i = 0; i < p.PositionCount(); ++i) {
    TPosItem* pos = p.Position(i);
    if (sheetNumber.count(pos->Sheet())) candidates.push_back({pos->Note(), true});
  }
  for (int i = 0; i < p.NoteCount(); ++i) candidates.push_back({p.Note(i), false});

  // placedNumber: notes exported through a placement, the only ones positions and links may
  // refer to (as the old numbers in the note map tell); noteNumber: every exported note.
  std::unordered_map<const TNoteItem*, int> placedNumber, noteNumber;
  int next = 0;
  for (const TCandidate& c : candidates) {
    const int old = c.Placed ? c.Note->Index() : -1;
    jexdata::AppendNoteLine(w.Candidates.Out(), old, c.Note->Data(), -1, enc);
    w.Candidates.EndRecord();
    if (noteNumber.count(c.Note)) continue;
    // An aggregation note goes with the exported sheet it stands for; without that sheet it
    // would stand for nothing, and the export's next store of sheet properties would delete it
    // with its positions and links, so it becomes an ordinary note.
    int aggSheet = -1;
    const TNote* data = &c.Note->Data();
    TNote ordinary;
    if (c.Note->IsAggregation()) {
      const auto s = sheetNumber.find(c.Note->AggSheet());
      if (big && s != sheetNumber.end()) {
        aggSheet = s->second;
      } else {
        ordinary = *data;
        ordinary.NoteKind = TNote().NoteKind;
        data = &ordinary;
      }
    }
    jexdata::AppendNoteLine(w.Notes.Out(), next, *data, aggSheet, enc);
    w.Notes.EndRecord();
    AppendPair(w.NoteMap.Out(), next, old);
    w.NoteMap.EndRecord();
    if (c.Placed) placedNumber.emplace(c.Note, next);
    noteNumber.emplace(c.Note, next);
    ++next;
  }

  if (big) {
    int k = 0;
    for (int i = 0; i < p.PositionCount(); ++i) {
      TPosItem* pos = p.Position(i);
      auto s = sheetNumber.find(pos->Sheet());
      if (s == sheetNumber.end()) continue;
      auto n = placedNumber.find(pos->Note());
      if (n == placedNumber.end()) continue;
      jexdata::AppendPositionLine(w.Positions.Out(), k++, n->second, s->second, pos->X(), pos->Y());
      w.Positions.EndRecord();
    }
  }

  for (int i = 0; i < p.RelationCount(); ++i) {
    jexdata::AppendRelationLine(w.Relations.Out(), i, p.Relation(i)->Data(), enc);
    w.Relations.EndRecord();
  }

  if (big) {
    // The links of each exported sheet, in pool order.
    std::vector<std::vector<TLinkItem*>> sheetLinks(sheets.size());
    for (int i = 0; i < p.LinkCount(); ++i) {
      TLinkItem* link = p.Link(i);
      auto s = sheetNumber.find(link->Sheet());
      if (s != sheetNumber.end()) sheetLinks[static_cast<std::size_t>(s->second)].push_back(link);
    }
    int k = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const std::vector<TLinkItem*>& links = sheetLinks[i];
      for (std::size_t j = 0; j < links.size(); ++j) {
        AppendPair(w.LinkSheets.Out(), sheets[i]->Index(), static_cast<long long>(i));
        w.LinkSheets.EndRecord();
      }
      if (links.empty()) continue;
      AppendPair(w.LinkSheetsOnce.Out(), sheets[i]->Index(), static_cast<long long>(i));
      w.LinkSheetsOnce.EndRecord();
      for (TLinkItem* link : links) {
        auto from = placedNumber.find(link->FromNote());
        auto to = placedNumber.find(link->ToNote());
        if (from == placedNumber.end() || to == placedNumber.end()) continue;
        // The relation types are written in pool order, so that is the number to refer to.
        jexdata::AppendLinkLine(w.Links.Out(), k++, static_cast<int>(i), from->second, to->second,
                                p.RelationPool().IndexOf(link->Relation()), link->Data());
        w.Links.EndRecord();
      }
    }
  }

  // Attachments go with their note: through the note map, and not at all without it.
  int k = 0;
  for (int i = 0; i < p.AttachmentCount(); ++i) {
    TAttachItem* a = p.Attachment(i);
    auto n = noteNumber.find(a->Note());
    if (n == noteNumber.end()) continue;
    jexdata::AppendAttachmentLine(w.Attachments.Out(), k++, n->second, a->Data(), enc);
    w.Attachments.EndRecord();
  }
}

}  // namespace

void WriteExport(TContainer& project, TExportMode mode, const std::string& base) {
  const TExportFiles f = ExportFileNames(base);
  // The export is a project like any other: in Windows-1252 unless some text does not fit.
  const jexdata::TTextEncoding enc = project.TextEncoding();
  std::vector<std::string> finished;
  try {
    {
      TExportWriters w(f);
      WriteRecords(project, mode, enc, w);
      for (auto [writer, name] : {std::pair{&w.Sheets, &f.Sheets}, {&w.SheetMap, &f.SheetMap},
                                  {&w.Candidates, &f.Candidates}, {&w.Notes, &f.Notes}, {&w.NoteMap, &f.NoteMap},
                                  {&w.Positions, &f.Positions}, {&w.Relations, &f.Relations},
                                  {&w.LinkSheets, &f.LinkSheets}, {&w.LinkSheetsOnce, &f.LinkSheetsOnce},
                                  {&w.Links, &f.Links}, {&w.Attachments, &f.Attachments}}) {
        writer->Finish();
        finished.push_back(*name);
      }
    }
    jexdata::WriteTempFile(f.Header, enc == jexdata::TTextEncoding::Utf8
                                         ? "[JEX]\r\nVersion=6.0\r\nEncoding=UTF-8\r\n[DEFAULTS]\r\nGrid=No\r\n"
                                         : "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
    finished.push_back(f.Header);
  } catch (...) {
    // Writers not finished remove their own temporaries.
    for (const std::string& name : finished) jexdata::DiscardTempFile(name);
    throw;
  }
  // The header last: a folder whose header is there holds a whole export.
  for (const std::string& name : finished) jexdata::CommitTempFile(name);
}

void ExportProject(TContainerSearch& search, std::string_view scope, TExportMode mode, const std::string& base) {
  TContainer& project = *search.Project();
  try {
    search.RunSearch(scope);
    WriteExport(project, mode, base);
  } catch (...) {
    project.ClearSubsetMode();
    throw;
  }
  project.ClearSubsetMode();
}
