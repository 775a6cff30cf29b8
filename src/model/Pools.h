#pragma once
// The pools: each holds all items of one kind and reads and writes that kind's data file.
// Six are stored; the four tree pools mirror sheets, notes, attachments and positions in the
// navigator tree and are never stored. TContainer creates and wires them.
#include <string>
#include <string_view>

#include "DataFormat.h"
#include "Items.h"
#include "PoolItemList.h"
#include "Records.h"

// Item counts of the project when an import starts; imported numbers are shifted by them.
struct TImportOffsets {
  int Notes = 0;
  int Sheets = 0;
  int Attachments = 0;
  int Relations = 0;
  int Positions = 0;
  int Links = 0;
};

// The process-wide IDLoad mode: loaders add records through AddRecord (Index stays -1, notes keep
// no AggSheet). Positions, attachments and links still resolve their references by number,
// since they cannot exist without them.
bool IDLoadMode();
void SetIDLoadMode(bool on);

using jexdata::TTextEncoding;

class TPool : public TPoolItemList {
public:
  // Reads the data file, its texts in enc, and appends one item per record. Throws TModelError
  // (missing file, malformed field, unresolvable reference); items read before the error stay.
  virtual void Load(const std::string& fileName, TTextEncoding enc = TTextEncoding::Cp1252);
  // Like Load, with record numbers and references shifted by the counts before the import.
  virtual void Import(const std::string& fileName, const TImportOffsets& offsets,
                      TTextEncoding enc = TTextEncoding::Cp1252);
  // Writes one record per item of Items, texts in enc (Cp1252 or Utf8), replacing the file only
  // once it is completely written.
  virtual void Save(const std::string& fileName, TTextEncoding enc);

  // The same from and to memory; `where` names the source in error messages.
  void LoadData(std::string_view data, const std::string& where, const TImportOffsets* offsets = nullptr,
                TTextEncoding enc = TTextEncoding::Cp1252);
  std::string SaveData(TTextEncoding enc) const;

  // Whether the texts of every item can be written in Windows-1252 unchanged.
  virtual bool TextsFitCp1252() const { return true; }

protected:
  // enc is Cp1252 or Utf8 here.
  virtual void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
                    TTextEncoding enc) = 0;
  virtual void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const = 0;
  friend class TContainer;
};

class TSheetPool;
class TNotePool;
class TAttachPool;
class TPosPool;
class TLinkPool;
class TRelationPool;
class TTreeNodePool;
class TAttachTreePool;
class TNoteTreePool;
class TSheetTreePool;
class TPosTreePool;

class TNotePool : public TPool {
public:
  TNoteItem* Items(int i) const { return static_cast<TNoteItem*>(TPoolItemList::Items(i)); }
  TNoteItem* AddRecord(TNote record);
  TNoteItem* AppendLoaded(TNote record);
  void Wire(TAttachPool* attachments, TPosPool* positions, TLinkPool* links, TNoteTreePool* tree,
            TSheetPool* sheets);
  TSheetPool* SheetPool() const { return FSheets; }

  bool TextsFitCp1252() const override;

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TAttachPool* FAttachments = nullptr;
  TPosPool* FPositions = nullptr;
  TLinkPool* FLinks = nullptr;
  TNoteTreePool* FTree = nullptr;
  TSheetPool* FSheets = nullptr;
};

class TSheetPool : public TPool {
public:
  TSheetItem* Items(int i) const { return static_cast<TSheetItem*>(TPoolItemList::Items(i)); }
  TSheetItem* AddRecord(TSheet record);
  TSheetItem* AppendLoaded(TSheet record);
  // notes: lets a deleted sheet clear the AggSheet of the notes standing for it.
  void Wire(TPosPool* positions, TLinkPool* links, TSheetTreePool* tree, TNotePool* notes = nullptr);
  TNotePool* NotePool() const { return FNotes; }

  bool TextsFitCp1252() const override;

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TPosPool* FPositions = nullptr;
  TLinkPool* FLinks = nullptr;
  TSheetTreePool* FTree = nullptr;
  TNotePool* FNotes = nullptr;
};

class TAttachPool : public TPool {
public:
  TAttachItem* Items(int i) const { return static_cast<TAttachItem*>(TPoolItemList::Items(i)); }
  TAttachItem* AddRecord(TAttachment record);
  TAttachItem* AppendLoaded(TAttachment record);
  void Wire(TNotePool* notes, TAttachTreePool* tree);

  bool TextsFitCp1252() const override;

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TNotePool* FNotes = nullptr;
  TAttachTreePool* FTree = nullptr;
};

class TPosPool : public TPool {
public:
  TPosItem* Items(int i) const { return static_cast<TPosItem*>(TPoolItemList::Items(i)); }
  TPosItem* AddRecord(TPosition record);
  TPosItem* AppendLoaded(TPosition record);
  void Wire(TSheetPool* sheets, TNotePool* notes, TPosTreePool* tree);

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TSheetPool* FSheets = nullptr;
  TNotePool* FNotes = nullptr;
  TPosTreePool* FTree = nullptr;
};

class TLinkPool : public TPool {
public:
  TLinkItem* Items(int i) const { return static_cast<TLinkItem*>(TPoolItemList::Items(i)); }
  TLinkItem* AddRecord(TLink record);
  TLinkItem* AppendLoaded(TLink record);
  void Wire(TSheetPool* sheets, TNotePool* notes, TRelationPool* relations);

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TSheetPool* FSheets = nullptr;
  TNotePool* FNotes = nullptr;
  TRelationPool* FRelations = nullptr;
};

class TRelationPool : public TPool {
public:
  TRelationItem* Items(int i) const { return static_cast<TRelationItem*>(TPoolItemList::Items(i)); }
  TRelationItem* AddRecord(TRelation record);
  TRelationItem* AppendLoaded(TRelation record);
  void Wire(TLinkPool* links);

  bool TextsFitCp1252() const override;

protected:
  void Read(std::string_view data, const std::string& where, const TImportOffsets* offsets,
            TTextEncoding enc) override;
  void Write(jexdata::TRecordWriter& out, TTextEncoding enc) const override;

private:
  TLinkPool* FLinks = nullptr;
};

// Tree-node items are never stored: Load, Import and Save do nothing.
class TTreeNodePool : public TPool {
public:
  void Load(const std::string&, TTextEncoding = TTextEncoding::Cp1252) override {}
  void Import(const std::string&, const TImportOffsets&, TTextEncoding = TTextEncoding::Cp1252) override {}
  void Save(const std::string&, TTextEncoding) override {}

  TTreeNodeItem* Items(int i) const { return static_cast<TTreeNodeItem*>(TPoolItemList::Items(i)); }
  // Builds a tree-node item for info.Item and adds it; it joins the item's TreeNodes when the
  // item is a sheet, note, attachment or position.
  TTreeNodeItem* AddTreeNode(const TTreeNodeInfo& info);
  void Wire(TPool* mirrored) { FMirrored = mirrored; }
  TPool* Mirrored() const { return FMirrored; }

protected:
  void Read(std::string_view, const std::string&, const TImportOffsets*, TTextEncoding) override {}
  void Write(jexdata::TRecordWriter&, TTextEncoding) const override {}

private:
  TPool* FMirrored = nullptr;
};

class TAttachTreePool : public TTreeNodePool {};
class TNoteTreePool : public TTreeNodePool {};
class TSheetTreePool : public TTreeNodePool {};
class TPosTreePool : public TTreeNodePool {};
