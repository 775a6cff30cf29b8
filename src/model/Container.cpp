/*
 * Keeps a project in memory as pools of sheets, notes, relation types, positions, attachments and
 * links, with tree pools beside them and one history for undo. Load and import share one reading
 * path, save and copy one writing path, and both cover the header and its six data files as one
 * set. Additions and edits run inside a named history step. Whether the project counts as modified
 * is drawn from the history and the pools' own marks together, so both must be kept in agreement.
 */
#include "Container.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "DataFormat.h"
#include "IniFile.h"
#include "ModelError.h"
#include "ModelUi.h"
#include "SaveTransaction.h"

namespace {

// The result ends in a slash, so a file name can be appended directly; the root stays "/". A path
// that does not fit the buffer makes getcwd fail, and "./" stands in for it.
std::string CurrentDirectory() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return "./";
  // Cuts the buffer down to the text before the first null; otherwise the padding would count as
  // part of the path.
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  if (buf.empty() || buf.back() != '/') buf.push_back('/');
  return buf;
}

// Does nothing when no user interface is set, so the model also works in a program without one.
void Refresh(TPoolItem* item) {
  if (TModelUi* ui = ModelUi()) ui->RefreshNavigators(item);
}

}  // namespace

TContainer::TContainer()
    : FDirectory(CurrentDirectory()),
      FAttachTreePool(std::make_unique<TAttachTreePool>()),
      FNoteTreePool(std::make_unique<TNoteTreePool>()),
      FSheetTreePool(std::make_unique<TSheetTreePool>()),
      FPosTreePool(std::make_unique<TPosTreePool>()),
      FAttachPool(std::make_unique<TAttachPool>()),
      FNotePool(std::make_unique<TNotePool>()),
      FPosPool(std::make_unique<TPosPool>()),
      FLinkPool(std::make_unique<TLinkPool>()),
      FSheetPool(std::make_unique<TSheetPool>()),
      FRelationPool(std::make_unique<TRelationPool>()) {
  // The pools hold plain pointers to one another, so wiring starts only when all ten exist.
  FAttachTreePool->Wire(FAttachPool.get());
  FNoteTreePool->Wire(FNotePool.get());
  FSheetTreePool->Wire(FSheetPool.get());
  FPosTreePool->Wire(FPosPool.get());
  FAttachPool->Wire(FNotePool.get(), FAttachTreePool.get());
  FNotePool->Wire(FAttachPool.get(), FPosPool.get(), FLinkPool.get(), FNoteTreePool.get(), FSheetPool.get());
  FPosPool->Wire(FSheetPool.get(), FNotePool.get(), FPosTreePool.get());
  FLinkPool->Wire(FSheetPool.get(), FNotePool.get(), FRelationPool.get());
  FSheetPool->Wire(FPosPool.get(), FLinkPool.get(), FSheetTreePool.get(), FNotePool.get());
  FRelationPool->Wire(FLinkPool.get());
  FHistory = std::make_unique<TProjectHistory>();
  // Only the six item pools are given the history; the four tree pools are not.
  for (TPool* p : std::initializer_list<TPool*>{FAttachPool.get(), FNotePool.get(), FPosPool.get(), FLinkPool.get(),
                                                FSheetPool.get(), FRelationPool.get()})
    p->SetHistory(FHistory.get());
  // Undo or redo back to the saved state: the marks of what changed since are void.
  FHistory->SetOnSavedPointReached([this] {
    // IsModified also asks the pools, so without this an undo back to the saved state would still
    // count as a change.
    for (TPool* p : std::initializer_list<TPool*>{FAttachPool.get(), FNotePool.get(), FPosPool.get(),
                                                  FLinkPool.get(), FSheetPool.get(), FRelationPool.get()})
      p->SetModified(false);
  });
}

// The history goes first (it frees the removed items it keeps); then the pools free their items
// without cascading, in any order since no item touches another while being freed.
TContainer::~TContainer() { FHistory.reset(); }

// ---------------------------------------------------------------- file names

std::string TContainer::FolderPart(const std::string& fileName) {
  // Keeps the closing slash: "a/b.jex" gives "a/", and a bare "b.jex" gives an empty string.
  const std::size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string TContainer::BaseName(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  // Stops at the first dot, not the last: "a/P.v2.jex" gives "P", the same as "a/P.jex".
  std::size_t i = 0;
  while (i + 1 < name.size() && name[i] != '.') ++i;
  return name.substr(0, i);
}

TDataFileNames TContainer::DataFileNames(const std::string& fileName) {
  // For "a/P.v2.jex" the stem is "a/P" and the sheets go to "a/P_Sht.dat". Headers in one folder
  // that agree up to the first dot therefore share one set of data files.
  const std::string stem = FolderPart(fileName) + BaseName(fileName);
  return {stem + "_Sht.dat", stem + "_Not.dat", stem + "_Rel.dat",
          stem + "_Pos.dat", stem + "_Att.dat", stem + "_Lnk.dat"};
}

// ---------------------------------------------------------------- storage

std::vector<std::string> TContainer::ProjectFiles(const std::string& fileName) {
  // The recovery in ReadAll and the transaction in WriteFiles both take this list, so they speak
  // of the same seven files.
  const TDataFileNames n = DataFileNames(fileName);
  return {fileName, n.Attachments, n.Notes, n.Positions, n.Links, n.Sheets, n.Relations};
}

// The part that loading and importing have in common; `op` is called once for each item pool with
// its file and the project's encoding. An exception from `op` ends the reading, and the pools
// already done keep what they read.
template <class Op>
void TContainer::ReadAll(const std::string& fileName, Op op) {
  const std::string folder = FolderPart(fileName);
  FDirectory = folder.empty() ? CurrentDirectory() : folder;
  const TDataFileNames names = DataFileNames(fileName);
  // Held while reading, so that no save replaces files halfway; an interrupted save is finished
  // or undone first.
  const jexdata::TProjectFilesLock lock(folder, BaseName(fileName), false);
  // Without the lock no recovery is tried. A project with no interrupted save is then still read,
  // while one left halfway is refused instead of being read as a mixture of old and new files.
  if (lock.Held()) jexdata::RecoverInterruptedSave(folder, BaseName(fileName), ProjectFiles(fileName));
  else if (jexdata::SaveWasInterrupted(folder, BaseName(fileName)))
    throw TModelError("The last save of this project was interrupted, and its folder cannot be written to finish it.");
  TProgressBar* bar = FProgressBar;
  if (bar) {
    bar->SetMin(0);
    bar->SetMax(6);
    bar->SetPosition(0);
  }
  // What others point to comes first: positions need sheets and notes, attachments need notes, and
  // links need sheets, notes and relation types.
  const std::pair<TPool*, const std::string*> order[] = {
      {FSheetPool.get(), &names.Sheets},       {FNotePool.get(), &names.Notes},
      {FRelationPool.get(), &names.Relations}, {FPosPool.get(), &names.Positions},
      {FAttachPool.get(), &names.Attachments}, {FLinkPool.get(), &names.Links}};
  // Read after the recovery: finishing a save may have replaced the header.
  const TTextEncoding enc = HeaderEncoding(fileName);
  int step = 0;
  for (const auto& [pool, name] : order) {
    op(*pool, *name, enc);
    if (bar) bar->SetPosition(++step);
  }
}

// Finds the encoding in which the data files are to be read. A header that does not name one means
// Windows-1252; a name not known here is an error, since guessing would garble the texts.
TTextEncoding TContainer::HeaderEncoding(const std::string& fileName) {
  struct stat st {};
  // A header that is not there does not stop a load. The launcher depends on this: it loads and
  // rewrites the copied data files before it copies the header.
  if (::stat(fileName.c_str(), &st) != 0) return TTextEncoding::Detect;
  // Anything but a regular file is no header to read (and reading a pipe would never end).
  if (!S_ISREG(st.st_mode)) return TTextEncoding::Cp1252;
  const TIniFile header(fileName);
  const std::string section(jexdata::EncodingSection), key(jexdata::EncodingKey);
  if (!header.HasKey(section, key)) return TTextEncoding::Cp1252;
  const std::string value = header.ReadString(section, key);
  if (value == jexdata::Utf8Name) return TTextEncoding::Utf8;
  if (value == "Windows-1252") return TTextEncoding::Cp1252;
  throw TModelError("The project's texts are in an encoding this program cannot read: \"" + value + "\"");
}

TTextEncoding TContainer::TextEncoding() const {
  // One encoding serves the whole project, so a single text that does not fit in any of these four
  // pools turns all the files to UTF-8.
  const bool fit = FNotePool->TextsFitCp1252() && FSheetPool->TextsFitCp1252() &&
                   FAttachPool->TextsFitCp1252() && FRelationPool->TextsFitCp1252();
  return fit ? TTextEncoding::Cp1252 : TTextEncoding::Utf8;
}

void TContainer::LoadProject(const std::string& fileName) {
  // A load is no step: what was there before cannot be undone into what was loaded.
  FHistory->Clear();
  // Keeps the items read from being recorded as steps that could be undone.
  FHistory->Suspend(true);
  // Resumes the history on leaving the method, also when ReadAll throws; otherwise later edits
  // would go unrecorded.
  struct TResume {
    TProjectHistory& H;
    ~TResume() { H.Suspend(false); }
  } resume{*FHistory};
  ReadAll(fileName, [](TPool& pool, const std::string& name, TTextEncoding enc) { pool.Load(name, enc); });
  // Reached only after a full read. It also marks the history's saved point, so a project just
  // loaded counts as unchanged.
  SetModified(false);
  FHistory->AnnounceReplaced();
}

// The counts are taken before the first file is read, so the offsets describe the project as it
// was before the import.
void TContainer::ImportProject(const std::string& fileName) { ImportProject(fileName, CurrentCounts()); }

void TContainer::ImportProject(const std::string& fileName, const TImportOffsets& offsets) {
  // One step; what was read before a failure stays, as part of it.
  FHistory->BeginStep("Import Project");
  // The step has to be closed on the failing way too, or whatever is done next would fall into the
  // import's step.
  try {
    ReadAll(fileName, [&offsets](TPool& pool, const std::string& name, TTextEncoding enc) {
      pool.Import(name, offsets, enc);
    });
  } catch (...) {
    FHistory->EndStep();
    throw;
  }
  FHistory->EndStep();
  SetModified(false);
}

TImportOffsets TContainer::CurrentCounts() const {
  TImportOffsets o;
  o.Notes = NoteCount();
  o.Sheets = SheetCount();
  o.Attachments = AttachmentCount();
  o.Relations = RelationCount();
  o.Positions = PositionCount();
  o.Links = LinkCount();
  return o;
}

void TContainer::SaveProject(const std::string& fileName) {
  const std::string folder = FolderPart(fileName);
  FDirectory = folder.empty() ? CurrentDirectory() : folder;
  // Throws when the save fails, and the marks below are then not cleared: the project still counts
  // as modified.
  WriteFiles(fileName, true);
  SetModified(false);
}

// Writes the six data files without the header. The project's directory and its modified marks
// stay as they were, as this is no save of the project itself.
void TContainer::SaveCopy(const std::string& fileName) const { WriteFiles(fileName, false); }

void TContainer::WriteFiles(const std::string& fileName, bool withHeader) const {
  const std::string folder = FolderPart(fileName);
  // The folder is created when missing (one level); the files are written by full name, so the
  // process's current directory is left alone.
  if (!folder.empty()) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      // EEXIST is let pass, as something else may have made the folder since the check above.
      if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        if (TModelUi* ui = ModelUi()) ui->ShowMessage("Error Creating Directory", TMessageKind::Error);
      }
    }
  }
  const TDataFileNames names = DataFileNames(fileName);
  const std::pair<const TPool*, const std::string*> order[] = {
      {FAttachPool.get(), &names.Attachments}, {FNotePool.get(), &names.Notes},
      {FPosPool.get(), &names.Positions},      {FLinkPool.get(), &names.Links},
      {FSheetPool.get(), &names.Sheets},       {FRelationPool.get(), &names.Relations}};
  // One transaction for the header and the six files: all are replaced, or none (see
  // SaveTransaction.h). The lock keeps out every other save of these files meanwhile.
  const TTextEncoding enc = TextEncoding();
  // Made before anything is written, and given all seven names even when the header itself is not
  // going to be added.
  jexdata::TSaveTransaction save(folder, BaseName(fileName), ProjectFiles(fileName));
  if (withHeader) save.Add(fileName, HeaderText(fileName, enc));
  for (const auto& [pool, name] : order) {
    // Each pool writes into the stream that Begin hands out, and End closes that file's part
    // before the next one begins.
    pool->Write(save.Begin(*name), enc);
    save.End();
  }
  // An exception from any write above skips this line, so the new contents take the place of the
  // old only when all of them were written.
  save.Commit();
}

bool TContainer::IsModified() const {
  // The two sources complement each other: the history knows of steps done or undone since the
  // save, the pools of changes marked directly on them. Either is enough.
  return !FHistory->AtSavedPoint() || FAttachPool->IsModified() || FNotePool->IsModified() ||
         FPosPool->IsModified() || FLinkPool->IsModified() || FSheetPool->IsModified() ||
         FRelationPool->IsModified();
}

void TContainer::SetModified(bool value) {
  // Only clearing touches the history. Setting the marks to true needs no change there, as one
  // marked pool already makes IsModified true.
  if (!value) FHistory->MarkSaved();
  FNotePool->SetModified(value);
  FPosPool->SetModified(value);
  FLinkPool->SetModified(value);
  FSheetPool->SetModified(value);
  FRelationPool->SetModified(value);
  FAttachPool->SetModified(value);
}

void TContainer::ClearSubsetMode() {
  for (TPool* p : std::initializer_list<TPool*>{FAttachPool.get(), FNotePool.get(), FPosPool.get(),
                                                FLinkPool.get(), FSheetPool.get(), FRelationPool.get()})
    p->SetSubsetActive(false);
}

void TContainer::ResetSubsets() {
  for (TPool* p : std::initializer_list<TPool*>{FAttachPool.get(), FNotePool.get(), FPosPool.get(),
                                                FLinkPool.get(), FSheetPool.get(), FRelationPool.get()})
    p->ResetSubset();
}

// ---------------------------------------------------------------- access

TLinkItem* TContainer::LinkWithIndex(int i) const {
  // Compares the index the link carries, not its place in the pool. Should two links carry the
  // same one, the later in the pool is returned; with none, the result is null.
  for (int k = LinkCount() - 1; k >= 0; --k) {
    TLinkItem* link = Link(k);
    if (link->Index() == i) return link;
  }
  return nullptr;
}

// ---------------------------------------------------------------- adding

TNoteItem* TContainer::AddNote(const TNote& record) {
  // The step is opened before the record goes in, so that the addition belongs to it; the other
  // Add methods keep the same order.
  TStepScope step(*FHistory, "Add Note");
  TNoteItem* item = FNotePool->AddRecord(record);
  Refresh(item);
  return item;
}

TSheetItem* TContainer::AddSheet(const TSheet& record) {
  TStepScope step(*FHistory, "Add Sheet");
  TSheetItem* item = FSheetPool->AddRecord(record);
  Refresh(item);
  return item;
}

TRelationItem* TContainer::AddRelation(const TRelation& record) {
  TStepScope step(*FHistory, "Add Relation Type");
  TRelationItem* item = FRelationPool->AddRecord(record);
  Refresh(item);
  return item;
}

TAttachItem* TContainer::AddAttachment(const TAttachment& record) {
  TStepScope step(*FHistory, "Add Attachment");
  TAttachItem* item = FAttachPool->AddRecord(record);
  Refresh(item);
  return item;
}

TPosItem* TContainer::AddPosition(const TPosition& record) {
  TStepScope step(*FHistory, "Place Note");
  TPosItem* item = FPosPool->AddRecord(record);
  Refresh(item);
  return item;
}

TLinkItem* TContainer::AddLinkRecord(const TLink& record) {
  // Unlike the other Add methods, this one asks for no refresh of the navigators.
  TStepScope step(*FHistory, "Add Link");
  return FLinkPool->AddRecord(record);
}

TLinkItem* TContainer::AddLink(TNoteItem* from, TNoteItem* to, TRelationItem* relation, TSheetItem* sheet) {
  // A link needs a relation type, so with none in the project the user is told and null is
  // returned; callers must be ready for that.
  if (FRelationPool->Count() == 0) {
    if (TModelUi* ui = ModelUi()) ui->ShowMessage("There are no relation types available...", TMessageKind::Error);
    return nullptr;
  }
  TLink rec;
  rec.FromNote = from;
  rec.ToNote = to;
  rec.Relation = relation;
  rec.Sheet = sheet;
  std::mt19937 gen(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  const TLink defaults;
  // Gives a number from 0 to d - 1, or 0 when d is not positive, as the distribution must not get
  // an upper bound below its lower one.
  auto below = [&gen](int d) { return d > 0 ? std::uniform_int_distribution<int>(0, d - 1)(gen) : 0; };
  // The record's default offsets serve as limits, so links between the same notes seldom lie
  // exactly on each other. With a limit of 50, the first control point gets 0 to 49 and the second
  // -49 to 0.
  rec.Ctrl1X = below(defaults.Ctrl1X);
  rec.Ctrl1Y = below(defaults.Ctrl1Y);
  rec.Ctrl2X = -below(defaults.Ctrl2X);
  rec.Ctrl2Y = -below(defaults.Ctrl2Y);
  return AddLinkRecord(rec);
}

bool TContainer::PlaceNote(TNoteItem* note, TSheetItem* sheet) {
  // False means the note already has a position on this sheet, and that position is left as it is.
  if (note->HasPositionOn(sheet)) return false;
  TPosition rec;
  rec.Note = note;
  rec.Sheet = sheet;
  AddPosition(rec);
  return true;
}

bool TContainer::PlaceNoteAt(TNoteItem* note, TSheetItem* sheet, int x, int y) {
  // Pulls the note back inside the sheet. With a sheet 1000 wide and a note 200 wide, x = -5
  // becomes 0, 800 stays, and 900 becomes 799; y is treated alike.
  x = std::max(x, 0);
  if (x > sheet->Width() - note->Width()) x = sheet->Width() - note->Width() - 1;
  y = std::max(y, 0);
  if (y > sheet->Height() - note->Height()) y = sheet->Height() - note->Height() - 1;
  TStepScope step(FHistory.get(), "Move", note);
  if (note->HasPositionOn(sheet)) {
    // Not tested for null, because HasPositionOn has just told that there is one.
    TPosItem* pos = FindPosition(note, sheet);
    pos->SetX(x);
    pos->SetY(y);
  } else {
    TPosition rec;
    rec.Note = note;
    rec.Sheet = sheet;
    rec.X = x;
    rec.Y = y;
    // Runs inside the "Move" step opened above, though AddPosition opens a step of its own.
    AddPosition(rec);
  }
  return true;
}

TAttachItem* TContainer::CopyAttachmentTo(TAttachItem* attachment, TNoteItem* note) {
  // A new attachment is made from these three texts and the target note; the one copied from stays
  // on its own note.
  TAttachment rec;
  rec.Note = note;
  rec.Caption = attachment->Caption();
  rec.Location = attachment->Location();
  rec.Description = attachment->Description();
  return AddAttachment(rec);
}

// ---------------------------------------------------------------- changing

TLinkItem* TContainer::ChangeLinkRelation(TLinkItem* link, TRelationItem* relation) {
  // Nothing to change, so no step is opened and the caller keeps the same link.
  if (link->Relation() == relation) return link;
  TStepScope step(*FHistory, "Change Relation Type");
  // A reference into the link itself, so everything wanted from it must be copied before the link
  // is deleted below.
  const TLink& old = link->Data();
  TLink rec;
  rec.Sheet = old.Sheet;
  rec.FromNote = old.FromNote;
  rec.ToNote = old.ToNote;
  rec.Relation = relation;
  rec.Ctrl1X = old.Ctrl1X;
  rec.Ctrl1Y = old.Ctrl1Y;
  rec.Ctrl2X = old.Ctrl2X;
  rec.Ctrl2Y = old.Ctrl2Y;
  rec.ArrowKind = old.ArrowKind;
  rec.LineWidth = old.LineWidth;
  rec.LineColor = old.LineColor;
  rec.LineStyle = old.LineStyle;
  rec.Aux = old.Aux;
  link->Delete();
  // The result is a new item. Callers must go on with it, and not with the link they passed in.
  return AddLinkRecord(rec);
}

void TContainer::SetNoteBounds(int x, int y, int width, int height, TNoteItem* note, TSheetItem* sheet) {
  TPosItem* pos = FindPosition(note, sheet);
  // A request out of range is dropped whole, not trimmed: 20 by 20 is accepted, 19 by 40 changes
  // nothing. As the step is opened only afterwards, a dropped request leaves none behind.
  if (!pos || x < 0 || y < 0 || width < 20 || height < 20) return;
  TStepScope step(FHistory.get(), "Resize", note);
  pos->SetX(x);
  pos->SetY(y);
  // The position belongs to one sheet but the size to the note, so a resize here shows on every
  // sheet the note is placed on.
  note->SetWidth(width);
  note->SetHeight(height);
}

void TContainer::SyncAggregationNotes() {
  TStepScope step(*FHistory, "Update Aggregation Notes");
  // Goes from the end, so deleting a note does not move those still to be visited.
  for (int i = FNotePool->Count() - 1; i >= 0; --i) {
    TNoteItem* note = FNotePool->Items(i);
    if (!note->IsAggregation()) continue;
    TSheetItem* sheet = note->AggSheet();
    // The sheet is looked up in the pool as well, since a note may point to one that is no longer
    // part of the project. A note without a living sheet has nothing to stand for and goes.
    if (!sheet || FSheetPool->IndexOf(sheet) < 0) {
      note->Delete();
      continue;
    }
    // Only a note out of line changes: a store that changed nothing leaves the project clean.
    if (note->Color() != sheet->Color()) note->SetColor(sheet->Color());
    if (note->Caption() != sheet->Caption()) note->SetCaption(sheet->Caption());
  }
}

// ---------------------------------------------------------------- queries

TPosItem* TContainer::FindPosition(const TNoteItem* note, const TSheetItem* sheet) const {
  // Searches the note's own positions, which is shorter than going through the whole pool. Null
  // means that the note is not on the sheet.
  const TRelationShip& list = note->Positions();
  for (int i = list.MemberCount() - 1; i >= 0; --i) {
    auto* pos = list.MemberAs<TPosItem>(i);
    if (pos->Sheet() == sheet) return pos;
  }
  return nullptr;
}

bool TContainer::LinkExists(const TNoteItem* from, const TNoteItem* to, const TSheetItem* sheet,
                            const TRelationItem* relation) const {
  // Every link whose from-note is `from` is in its LinksOut list.
  for (TPoolItem* m : from->LinksOut()) {
    auto* link = static_cast<TLinkItem*>(m);
    // Ends, sheet and relation type must all agree, and direction counts: a link from B to A is
    // not found when asked for A to B.
    if (link->ToNote() == to && link->Sheet() == sheet && link->Relation() == relation) return true;
  }
  return false;
}

bool TContainer::LinkIsOnSheet(const TLinkItem* link, const TSheetItem* sheet) const {
  // Asks for the sheet the link itself names, wherever its notes are placed; LinkVisibleOn asks
  // only for the notes and ignores that sheet.
  return link->Sheet() == sheet;
}

bool TContainer::LinkVisibleOn(const TLinkItem* link, const TSheetItem* sheet) const {
  return link->FromNote()->IsPlacedOn(sheet) && link->ToNote()->IsPlacedOn(sheet);
}

int TContainer::UnplacedLinkedWidth(const TNoteItem* note, const TSheetItem* sheet) const {
  // Summed in a wider type and then limited to the range of int, so many wide notes give
  // 2147483647 and not an overflow. The sum goes by links: a note 100 wide that is linked both
  // ways adds 200.
  long long sum = 0;
  for (TPoolItem* m : note->LinksIn()) {
    const TNoteItem* other = static_cast<TLinkItem*>(m)->FromNote();
    if (!other->HasPositionOn(sheet)) sum += other->Width();
  }
  for (TPoolItem* m : note->LinksOut()) {
    const TNoteItem* other = static_cast<TLinkItem*>(m)->ToNote();
    if (!other->HasPositionOn(sheet)) sum += other->Width();
  }
  return static_cast<int>(std::clamp<long long>(sum, 0, 0x7FFFFFFF));
}

int TContainer::UnplacedLinkedCount(const TNoteItem* note, const TSheetItem* sheet) const {
  // Counts links, as the width above does, so a missing note with two links to this one counts
  // twice.
  int count = 0;
  for (TPoolItem* m : note->LinksIn())
    if (!static_cast<TLinkItem*>(m)->FromNote()->HasPositionOn(sheet)) ++count;
  for (TPoolItem* m : note->LinksOut())
    if (!static_cast<TLinkItem*>(m)->ToNote()->HasPositionOn(sheet)) ++count;
  return count;
}

// Gathers the links that join notes on the aggregated sheet to notes for which `placed` is true.
// Both AggregatedLinks methods use it and differ only in that test.
template <class Placed>
static void CollectAggregatedLinks(const TNoteItem* note, const TSheetItem* sheet, const Placed& placed,
                                   std::vector<TLinkItem*>& out) {
  // Emptied before the checks, so a note that stands for no sheet, or is not on this one, yields
  // an empty list and not the caller's old contents.
  out.clear();
  if (!note->IsAggregation() || !note->HasPositionOn(sheet) || !note->AggSheet()) return;
  for (TPoolItem* m : note->AggSheet()->Positions()) {
    const TNoteItem* inner = static_cast<TPosItem*>(m)->Note();
    for (TPoolItem* l : inner->LinksOut()) {
      auto* link = static_cast<TLinkItem*>(l);
      if (placed(link->ToNote())) out.push_back(link);
    }
    // A link between two inner notes that both pass the test is met from each end and so is listed
    // twice.
    for (TPoolItem* l : inner->LinksIn()) {
      auto* link = static_cast<TLinkItem*>(l);
      if (placed(link->FromNote())) out.push_back(link);
    }
  }
}

std::vector<TLinkItem*> TContainer::AggregatedLinks(const TNoteItem* note, const TSheetItem* sheet) const {
  std::vector<TLinkItem*> out;
  CollectAggregatedLinks(note, sheet, [sheet](const TNoteItem* n) { return n->IsPlacedOn(sheet); }, out);
  return out;
}

void TContainer::AggregatedLinks(const TNoteItem* note, const TSheetItem* sheet,
                                 const std::function<bool(const TNoteItem*)>& placed,
                                 std::vector<TLinkItem*>& out) const {
  // The caller's test replaces the look at the sheet for the far notes, but `note` itself must
  // still have a position on `sheet`. Filling the caller's vector lets its memory be used again
  // from call to call.
  CollectAggregatedLinks(note, sheet, placed, out);
}

bool TContainer::IsAggregatedOn(const TSheetItem* sheet, const TSheetItem* onSheet) const {
  // Looks one level deep: if A is aggregated on B and B on C, the answer for A on C is false
  // unless C also holds a note for A.
  for (TPoolItem* m : onSheet->Positions()) {
    const TNoteItem* note = static_cast<TPosItem*>(m)->Note();
    if (note->IsAggregation() && note->AggSheet() == sheet) return true;
  }
  return false;
}
