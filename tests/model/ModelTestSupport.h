#pragma once
// Shared helpers of the model tests: a screen interface that records what the model asks of it,
// a progress bar that records its positions, and a fresh folder per test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Model.h"

struct TRecordingUi : TModelUi {
  std::vector<TPoolItem*> Refreshed;
  std::vector<std::string> Messages;
  std::vector<std::pair<TTreeNodeHandle, std::string>> Texts;
  std::vector<std::pair<TTreeNodeHandle, int>> Images;
  std::vector<TTreeNodeHandle> Deleted;

  void RefreshNavigators(TPoolItem* item) override { Refreshed.push_back(item); }
  void ShowMessage(const std::string& text, TMessageKind) override { Messages.push_back(text); }
  void SetNodeText(TTreeNodeHandle node, const std::string& text) override { Texts.emplace_back(node, text); }
  void SetNodeImage(TTreeNodeHandle node, int image, int selected) override {
    EXPECT_EQ(image, selected);
    Images.emplace_back(node, image);
  }
  void DeleteNode(TTreeNodeHandle node) override { Deleted.push_back(node); }
};

struct TRecordingBar : TProgressBar {
  int Min = -1, Max = -1;
  std::vector<int> Positions;
  void SetMin(int v) override { Min = v; }
  void SetMax(int v) override { Max = v; }
  void SetPosition(int v) override { Positions.push_back(v); }
};

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

inline std::filesystem::path FixtureDir() { return std::filesystem::path(JEX_FIXTURES) / "model"; }

// A new empty folder for one test, removed afterwards.
class TTempDir {
public:
  TTempDir() {
    const char* base = std::getenv("JEX_TEST_OUTPUT");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string templ = (root / "model-XXXXXX").string();
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    FPath = templ;
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  const std::filesystem::path& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return (FPath / name).string(); }

private:
  std::filesystem::path FPath;
};

// Copies the six data files (and header) of a fixture project into a folder.
inline void CopyFixtureProject(const std::string& base, const std::filesystem::path& to) {
  for (const char* suffix : {".jex", "_Sht.dat", "_Not.dat", "_Rel.dat", "_Pos.dat", "_Att.dat", "_Lnk.dat"})
    std::filesystem::copy_file(FixtureDir() / (base + suffix), to / (base + suffix),
                               std::filesystem::copy_options::overwrite_existing);
}

// A small project built through the container: sheets S0, S1; notes A, B, C on S0 (C unplaced);
// one relation type; links A->B and B->C on S0.
struct TSmallProject {
  TContainer P;
  TSheetItem* S0;
  TSheetItem* S1;
  TNoteItem* A;
  TNoteItem* B;
  TNoteItem* C;
  TRelationItem* R;
  TLinkItem* AB;
  TLinkItem* BC;

  TSmallProject() {
    TSheet s;
    s.Caption = "S0";
    S0 = P.AddSheet(s);
    s.Caption = "S1";
    S1 = P.AddSheet(s);
    A = P.AddNote(Note("A"));
    B = P.AddNote(Note("B"));
    C = P.AddNote(Note("C"));
    R = P.AddRelation(TRelation{-1, "leads to", -1});
    P.PlaceNoteAt(A, S0, 10, 10);
    P.PlaceNoteAt(B, S0, 200, 10);
    P.PlaceNote(C, S0);
    AB = Link(A, B, S0, R);
    BC = Link(B, C, S0, R);
  }
  static TNote Note(const std::string& caption) {
    TNote n;
    n.Caption = caption;
    return n;
  }
  TLinkItem* Link(TNoteItem* from, TNoteItem* to, TSheetItem* sheet, TRelationItem* rel) {
    TLink l;
    l.FromNote = from;
    l.ToNote = to;
    l.Sheet = sheet;
    l.Relation = rel;
    return P.AddLinkRecord(l);
  }
};
