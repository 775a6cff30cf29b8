#pragma once
// TContainer: the project. Owns the ten pools, derives the data file names from the project file
// name, loads, imports and saves the six data files, and offers the editing and query operations
// the windows use. Destroying it frees every item without cascading.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "History.h"
#include "Pools.h"
#include "Records.h"

class TProgressBar;
class TProjectObserver;

// One key that a save sets in the project's header file.
struct THeaderKey {
  std::string Section;  // without brackets
  std::string Key;
  std::string Value;
};

// The six data files of a project file "P/B....jex": P + B + suffix + ".dat".
struct TDataFileNames {
  std::string Sheets;       // _Sht
  std::string Notes;        // _Not
  std::string Relations;    // _Rel
  std::string Positions;    // _Pos
  std::string Attachments;  // _Att
  std::string Links;        // _Lnk
};

class TContainer {
public:
  TContainer();
  ~TContainer();
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  // --- fields
  const std::string& FileName() const { return FFileName; }  // "Noname.jex" at construction
  void SetFileName(const std::string& name) { FFileName = name; }
  TProgressBar* ProgressBar() const { return FProgressBar; }
  void SetProgressBar(TProgressBar* bar) { FProgressBar = bar; }
  // Folder of the project files, ending in '/'.
  const std::string& Directory() const { return FDirectory; }

  // Folder part (up to and including the last '/'; empty without one).
  static std::string FolderPart(const std::string& fileName);
  // The name part's characters before its first '.', never its last character.
  static std::string BaseName(const std::string& fileName);
  static TDataFileNames DataFileNames(const std::string& fileName);
  // The header and the six data files, in the order a save writes them.
  static std::vector<std::string> ProjectFiles(const std::string& fileName);

  // --- storage. Each throws TModelError; a failed load or import keeps what was read.
  // Loads sheets, notes, relation types, positions, attachments, links, moving the progress bar
  // 1..6, then clears every modified flag.
  void LoadProject(const std::string& fileName);
  // The same with the pools' Import, shifted by the counts before the call (or by `offsets`).
  void ImportProject(const std::string& fileName);
  void ImportProject(const std::string& fileName, const TImportOffsets& offsets);
  TImportOffsets CurrentCounts() const;
  // How the data files of the project file are encoded, as its header says: Utf8 with "[JEX]"
  // "Encoding" = "UTF-8", Cp1252 without the key, Detect without a header. Throws TModelError for
  // an encoding this program does not know.
  static TTextEncoding HeaderEncoding(const std::string& fileName);
  // How a save writes the texts: Windows-1252 when every text fits it, else UTF-8.
  TTextEncoding TextEncoding() const;
  // Writes the header file `fileName` (HeaderText) and the data files attachments, notes,
  // positions, links, sheets, relation types in one transaction (SaveTransaction.h): after a
  // failure, a kill or a power cut the files load as the old project or the new one, never a
  // mix. Fails with "The project is being saved by another program." while another save of the
  // same data files runs past a short wait. Loads and imports finish or undo an interrupted save
  // first.
  void SaveProject(const std::string& fileName);
  // Writes the six data files under another name the same way, as a copy: the project's name,
  // folder and modified flags stay as they are, and no header file is written.
  void SaveCopy(const std::string& fileName) const;

  // The keys every save sets in the header file (ProjectHeader.cpp): "[JEX]" "Version" and
  // "[DEFAULTS]" "Grid", and "[JEX]" "Encoding" when the data files are written in enc = Utf8. A
  // key the header must carry is added there and nowhere else.
  std::vector<THeaderKey> HeaderKeys(TTextEncoding enc) const;
  // The header file's bytes as a save in enc writes them: the existing file `fileName` (when there
  // is one) with HeaderKeys set in it, every other section and key kept (but an "Encoding" key that
  // no longer holds).
  std::string HeaderText(const std::string& fileName, TTextEncoding enc) const;

  // Modified when an item or pool is marked, or when the history stands elsewhere than where the
  // project was last saved or loaded: undo back to that point and the project is clean again.
  bool IsModified() const;
  // false: everything is clean and the history's current place becomes the saved point.
  void SetModified(bool value);

  // --- the undo history (History.h) and the windows told of changes (ProjectObserver.h).
  TProjectHistory& History() { return *FHistory; }
  const TProjectHistory& History() const { return *FHistory; }
  void Register(TProjectObserver* observer) { FHistory->Register(observer); }
  void Unregister(TProjectObserver* observer) { FHistory->Unregister(observer); }
  void ClearSubsetMode();
  void ResetSubsets();

  // --- pools
  TAttachPool& AttachPool() { return *FAttachPool; }
  TNotePool& NotePool() { return *FNotePool; }
  TPosPool& PosPool() { return *FPosPool; }
  TLinkPool& LinkPool() { return *FLinkPool; }
  TRelationPool& RelationPool() { return *FRelationPool; }
  TSheetPool& SheetPool() { return *FSheetPool; }
  TAttachTreePool& AttachTreePool() { return *FAttachTreePool; }
  TNoteTreePool& NoteTreePool() { return *FNoteTreePool; }
  TSheetTreePool& SheetTreePool() { return *FSheetTreePool; }
  TPosTreePool& PosTreePool() { return *FPosTreePool; }
  const TAttachPool& AttachPool() const { return *FAttachPool; }
  const TNotePool& NotePool() const { return *FNotePool; }
  const TPosPool& PosPool() const { return *FPosPool; }
  const TLinkPool& LinkPool() const { return *FLinkPool; }
  const TRelationPool& RelationPool() const { return *FRelationPool; }
  const TSheetPool& SheetPool() const { return *FSheetPool; }

  // --- access (index i addresses the pool's Items, i.e. the subset while it is active)
  TAttachItem* Attachment(int i) const { return FAttachPool->Items(i); }
  TNoteItem* Note(int i) const { return FNotePool->Items(i); }
  TPosItem* Position(int i) const { return FPosPool->Items(i); }
  TLinkItem* Link(int i) const { return FLinkPool->Items(i); }
  TSheetItem* Sheet(int i) const { return FSheetPool->Items(i); }
  TRelationItem* Relation(int i) const { return FRelationPool->Items(i); }
  int AttachmentCount() const { return FAttachPool->Count(); }
  int NoteCount() const { return FNotePool->Count(); }
  int PositionCount() const { return FPosPool->Count(); }
  int LinkCount() const { return FLinkPool->Count(); }
  int SheetCount() const { return FSheetPool->Count(); }
  int RelationCount() const { return FRelationPool->Count(); }
  // False for a removed item; only the address is compared, so it is safe with any pointer.
  // A removed item's memory stays while the history keeps it, but once the step holding it has
  // gone (the memory bound, a new step after undo) its address may come to another item: a
  // window that keeps an item across steps asks with the Id it took along, which no other item
  // ever has.
  bool ContainsNote(const TNoteItem* note) const { return FNotePool->Contains(note); }
  bool ContainsSheet(const TSheetItem* sheet) const { return FSheetPool->Contains(sheet); }
  bool ContainsAttachment(const TAttachItem* a) const { return FAttachPool->Contains(a); }
  bool ContainsNote(const TNoteItem* note, std::uint64_t id) const { return FNotePool->Contains(note, id); }
  bool ContainsSheet(const TSheetItem* sheet, std::uint64_t id) const { return FSheetPool->Contains(sheet, id); }
  bool ContainsAttachment(const TAttachItem* a, std::uint64_t id) const { return FAttachPool->Contains(a, id); }
  // The last link among Items whose Index is i, or nullptr.
  TLinkItem* LinkWithIndex(int i) const;

  // --- adding. Records must have their references set. All but AddLinkRecord tell the
  // navigators (ModelUi()->RefreshNavigators). Every operation below is one step of the history
  // when called outside a step, and part of the open step inside one.
  TNoteItem* AddNote(const TNote& record);
  TSheetItem* AddSheet(const TSheet& record);
  TRelationItem* AddRelation(const TRelation& record);
  TAttachItem* AddAttachment(const TAttachment& record);
  TPosItem* AddPosition(const TPosition& record);
  TLinkItem* AddLinkRecord(const TLink& record);
  // A straight default link with random curve handles; nullptr (after a message) when the
  // project has no relation types.
  TLinkItem* AddLink(TNoteItem* from, TNoteItem* to, TRelationItem* relation, TSheetItem* sheet);
  // Adds an unplaced position; false when the note already has one on the sheet.
  bool PlaceNote(TNoteItem* note, TSheetItem* sheet);
  // Places the note at (x, y) clamped into the sheet, moving an existing position. Always true.
  bool PlaceNoteAt(TNoteItem* note, TSheetItem* sheet, int x, int y);
  TAttachItem* CopyAttachmentTo(TAttachItem* attachment, TNoteItem* note);

  // --- changing
  // Same relation: the link itself. Otherwise a new link replaces the old one (which is deleted).
  TLinkItem* ChangeLinkRelation(TLinkItem* link, TRelationItem* relation);
  // Nothing changes when x < 0, y < 0, width < 20 or height < 20, or the note has no position on
  // the sheet.
  void SetNoteBounds(int x, int y, int width, int height, TNoteItem* note, TSheetItem* sheet);
  // Deletes aggregation notes whose sheet is gone; gives the others their sheet's colour and caption.
  void SyncAggregationNotes();

  // --- queries
  TPosItem* FindPosition(const TNoteItem* note, const TSheetItem* sheet) const;
  bool LinkExists(const TNoteItem* from, const TNoteItem* to, const TSheetItem* sheet,
                  const TRelationItem* relation) const;
  bool LinkIsOnSheet(const TLinkItem* link, const TSheetItem* sheet) const;
  // Both notes placed on the sheet.
  bool LinkVisibleOn(const TLinkItem* link, const TSheetItem* sheet) const;
  // Over the from-notes of LinksIn and the to-notes of LinksOut without a position on the sheet.
  int UnplacedLinkedWidth(const TNoteItem* note, const TSheetItem* sheet) const;
  int UnplacedLinkedCount(const TNoteItem* note, const TSheetItem* sheet) const;
  // The links drawn from an aggregation note on the sheet to the notes around it.
  std::vector<TLinkItem*> AggregatedLinks(const TNoteItem* note, const TSheetItem* sheet) const;
  // The same into out (emptied first), told by placed which notes are placed on the sheet: a
  // repaint asks for every aggregation note, and looking each end up in the notes' own
  // positions costs most of that.
  void AggregatedLinks(const TNoteItem* note, const TSheetItem* sheet,
                       const std::function<bool(const TNoteItem*)>& placed,
                       std::vector<TLinkItem*>& out) const;
  // Some position on onSheet holds an aggregation note standing for sheet.
  bool IsAggregatedOn(const TSheetItem* sheet, const TSheetItem* onSheet) const;

private:
  template <class Op>
  void ReadAll(const std::string& fileName, Op op);
  void WriteFiles(const std::string& fileName, bool withHeader) const;

  // Released before the pools (~TContainer): it frees the removed items it keeps and must not
  // outlive the items still in the pools that its steps refer to.
  std::unique_ptr<TProjectHistory> FHistory;
  std::string FFileName = "Noname.jex";
  TProgressBar* FProgressBar = nullptr;
  std::string FDirectory;
  std::unique_ptr<TAttachTreePool> FAttachTreePool;
  std::unique_ptr<TNoteTreePool> FNoteTreePool;
  std::unique_ptr<TSheetTreePool> FSheetTreePool;
  std::unique_ptr<TPosTreePool> FPosTreePool;
  std::unique_ptr<TAttachPool> FAttachPool;
  std::unique_ptr<TNotePool> FNotePool;
  std::unique_ptr<TPosPool> FPosPool;
  std::unique_ptr<TLinkPool> FLinkPool;
  std::unique_ptr<TSheetPool> FSheetPool;
  std::unique_ptr<TRelationPool> FRelationPool;
};
