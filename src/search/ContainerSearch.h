#pragma once
// TContainerSearch finds the notes, sheets and attachments of a project that meet a set of
// criteria. It builds no result list: it marks the hits in each pool's subset view and switches
// that view on, so whoever reads the pools through Count and Items sees only the hits until
// the project's ClearSubsetMode. Scopes: "Notes", "Sheets", "Attachments" (each field its own
// criterion) and "Global" (up to four texts applied to every searchable field).
//
// A term is a list of alternatives: it is cut at every single space and matches when any
// non-empty word occurs in the text. Texts are UTF-8; without case sensitivity both sides are
// case-folded by the Unicode rules (CaseFold.h). Note bodies and sheet descriptions are
// searched as the text the user reads (through the plain-text cache), not as RTF markup.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PlainTextCache.h"
#include "Records.h"

class TContainer;
class TNoteItem;
class TSheetItem;
class TAttachItem;

// The six groups of terms.
enum class TSearchField { NoteCaption, NoteText, PlacementCaption, SheetCaption, AttachmentCaption, AttachmentLocation };
inline constexpr int SearchFieldCount = 6;
// The three colour criteria.
enum class TSearchColor { Note, Placement, Sheet };
inline constexpr int SearchColorCount = 3;

class TContainerSearch {
public:
  // The project is not owned. Without a cache the engine makes its own that searches stored
  // texts as they are.
  explicit TContainerSearch(TContainer* project, std::shared_ptr<TPlainTextCache> texts = nullptr);

  TContainer* Project() const { return FProject; }
  TPlainTextCache& Texts() const { return *FTexts; }

  // --- criteria. k is 1..4; other values change nothing.
  void SetTerm(TSearchField field, int k, const std::string& term);
  void SetPresent(TSearchField field, int k, bool present);
  void SetCaseSensitive(TSearchField field, bool on);
  void SetColorCheck(TSearchColor which, bool on);
  void SetColor(TSearchColor which, TColor color);
  void SetIncludeDescription(bool on) { FIncludeDescription = on; }

  const std::string& Term(TSearchField field, int k) const;
  bool Present(TSearchField field, int k) const;
  bool CaseSensitive(TSearchField field) const { return Group(field).CaseSensitive; }
  bool ColorCheck(TSearchColor which) const { return FColors[Idx(which)].Check; }
  TColor Color(TSearchColor which) const { return FColors[Idx(which)].Color; }
  bool IncludeDescription() const { return FIncludeDescription; }

  // --- running
  // Runs the search of the scope; any other string does nothing.
  void RunSearch(std::string_view scope);
  // Every presence flag and the three colour checks off (terms, colours, case flags and the
  // include-description flag stay), then every pool's subset becomes all its items.
  void Clear();

  // Whether any non-empty word of the term (cut at each single space) occurs in the text.
  static bool MatchTerm(std::string_view term, std::string_view text, bool caseSensitive);

private:
  struct TGroup {
    std::array<bool, 4> Presence{};
    std::array<std::string, 4> Terms;
    bool CaseSensitive = false;
  };
  struct TColorCriterion {
    bool Check = false;
    TColor Color = 0;
  };
  // A term cut into its non-empty words, case-folded unless the group is case-sensitive.
  struct TPrepared {
    bool Empty = true;  // the term is empty: its field test passes
    std::vector<std::string> Words;
    std::vector<std::vector<unsigned short>> Pairs;  // each word's pair hashes (TPairSet)
  };
  struct TPreparedGroup {
    std::array<TPrepared, 4> Terms;
    bool CaseSensitive = false;
    bool AnyPresent = false;
  };

  static int Idx(TSearchField f) { return static_cast<int>(f); }
  static int Idx(TSearchColor c) { return static_cast<int>(c); }
  const TGroup& Group(TSearchField f) const { return FGroups[static_cast<std::size_t>(Idx(f))]; }
  TGroup& Group(TSearchField f) { return FGroups[static_cast<std::size_t>(Idx(f))]; }
  TPreparedGroup Prepare(TSearchField f) const;

  void SearchNotes();
  void SearchSheets();
  void SearchAttachments();
  void SearchGlobal();
  void PruneTexts();

  TContainer* FProject;
  std::shared_ptr<TPlainTextCache> FTexts;
  std::array<TGroup, SearchFieldCount> FGroups;
  std::array<TColorCriterion, SearchColorCount> FColors;
  bool FIncludeDescription = false;
};
