#pragma once
// The export of search results as a project of its own: a header file, the six data files
// renumbered from 0 and named as the loader expects, and five auxiliary files beside them that
// map old numbers to new ones. What is exported is what the project's pools show right after
// the search has marked its hits: the pools the scope restricted give their hits, the others
// all their items. Items are matched by identity (so items created since the last load export
// as well as loaded ones, and notes sharing a caption each export); the old numbers written to
// the auxiliary files are the items' Index. An aggregation note is exported with the exported
// sheet it stands for, or as an ordinary note when that sheet is not exported.
#include <string>
#include <string_view>
#include <vector>

class TContainer;
class TContainerSearch;

// "ExSmall": notes, relation types and attachments (the sheet, position and link files stay
// empty). "ExBig": sheets, positions and links as well.
enum class TExportMode { Small, Big };
// "ExBig" is the big mode; anything else (also an empty mode) the small one.
TExportMode ExportModeOf(std::string_view mode);

// Every file of an export of base (folder + '/' + file name).
struct TExportFiles {
  std::string Header;          // .jex
  std::string Sheets;          // the loader's sheet file
  std::string SheetMap;        // _shtX.dat
  std::string Candidates;      // _xNot1.dat
  std::string Notes;           // the loader's note file
  std::string NoteMap;         // _notX.dat
  std::string Positions;       // the loader's position file
  std::string Relations;       // the loader's relation file
  std::string LinkSheets;      // _lnk1.dat
  std::string LinkSheetsOnce;  // _lnk2.dat
  std::string Links;           // the loader's link file
  std::string Attachments;     // the loader's attachment file
  std::vector<std::string> All() const;
};
TExportFiles ExportFileNames(const std::string& base);

// What is wrong with a target, checked before anything is written.
enum class TExportTarget {
  Ok,
  NoFolder,        // the folder is empty
  NoFileName,      // the file name is empty
  BadFileName,     // the file name holds a '/' or is "." or ".."
  FolderMissing,   // the folder does not exist (or is no folder)
  FolderReadOnly,  // files cannot be created in the folder
  FilesExist,      // some file of the export is there already: ask before replacing it
};
TExportTarget CheckExportTarget(const std::string& folder, const std::string& fileName);
// The message shown for a target that is not Ok (for FilesExist: the replace question).
std::string ExportTargetMessage(TExportTarget target, const std::string& folder, const std::string& fileName);
// folder + '/' + fileName, without a doubled '/'.
std::string ExportBase(const std::string& folder, const std::string& fileName);

// Writes the pools as they read now. Every file goes to a temporary first; they replace the
// files of that name only when all are complete, the header last. Throws TModelError on a file
// error (the temporaries are removed; a failure while moving them into place leaves the files
// moved so far).
void WriteExport(TContainer& project, TExportMode mode, const std::string& base);

// Runs the engine's search for the scope with its current criteria, writes the export, then
// switches the result subsets off again, also after a failure (which is rethrown).
void ExportProject(TContainerSearch& search, std::string_view scope, TExportMode mode, const std::string& base);
