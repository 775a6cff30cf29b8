#pragma once
// The model-side half of a sheet window: paints the notes and links of one sheet through the
// draw bots, keeps the selection and the focused link, and answers the mouse hit tests. It
// reads the project afresh on every call and changes nothing in it.
#include "JexSpline.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

class TAggLinkDrawBot;
class TContainer;
class TLinkDrawBot;
class TLinkItem;
class TNoteDrawBot;
class TNoteItem;
class TPosItem;
class TSheetItem;
class TVCanvas;

class TView {
public:
  explicit TView(TContainer* container) : Container(container) {}
  virtual ~TView() = default;
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;

  TContainer* Container; // not owned
};

class TSheetView : public TView {
public:
  TSheetView(TContainer* container, TSheetItem* sheet, TVCanvas* canvas);
  ~TSheetView() override;

  TSheetItem* Sheet; // not owned
  TVCanvas* Canvas;  // not owned
  std::unique_ptr<TNoteDrawBot> NoteBot;
  std::unique_ptr<TLinkDrawBot> LinkBot;
  std::unique_ptr<TAggLinkDrawBot> AggBot;
  // When false only links made on this sheet are drawn, and no aggregation links.
  bool ShowAllRelations = true;
  // Elements that cannot reach the canvas's device area are not drawn at all; the picture is
  // the same either way (off only to compare and measure).
  bool SkipHidden = true;
  // Set where nothing in the project can change from one paint to the next (one picture
  // painted band by band): what the view works out from the project and the zoom alone (the
  // links to draw, label places and measures, aggregation links) is kept from the first paint.
  bool ProjectFixed = false;

  // Links, aggregation links, notes, then the focused link on top. The background is the
  // window's.
  void Paint();

  // Hit tests take device coordinates of the whole zoomed sheet.
  TNoteItem* NoteAt(int x, int y);
  TLinkItem* LinkAt(int x, int y);
  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 none.
  int CornerAt(int x, int y);
  // 0 or 1 for a control handle of a drawable link, 2 for none.
  int LinkHandleAt(int x, int y);

  // Positions of the selected notes, in selection order, without those that have left the
  // sheet since.
  const std::vector<TPosItem*>& Selection();
  std::vector<TNoteItem*> SelectedNotes();
  bool IsSelected(const TNoteItem* note);
  void Select(TNoteItem* note);
  // Adds the notes whose top-left corner lies in the rectangle, drawn either way.
  void SelectInRect(int x1, int y1, int x2, int y2);
  void ClearSelection() { FSelection.clear(); }

  // Where along its curve (0..1) the last Paint put the label of the link: the middle, unless
  // other links join the same two notes.
  float LabelAt(const TLinkItem* link) const;

  // The focused link, or nullptr (also once the link has been deleted).
  TLinkItem* FocusedLink() const;
  void FocusLink(TLinkItem* link);
  void ClearFocusedLink() { FFocusedLink = nullptr; }

  // Elements that failed to draw since the view was made; the first one is logged.
  int DrawFailures() const { return FDrawFailures; }

private:
  // One broken element must not cost the rest of the picture: it is left out and the first
  // failure logged, so that a half-drawn sheet never goes unnoticed.
  template <class F> void DrawGuarded(F&& draw) {
    try {
      draw();
    } catch (const std::exception& e) {
      ReportDrawFailure(e.what());
    }
  }
  void ReportDrawFailure(const char* what);
  int FDrawFailures = 0;

  // Positions on the sheet in position-pool order.
  const std::vector<TPosItem*>& SheetPositions();
  // Links drawable on the sheet (both notes placed) with their place in link-pool order and
  // their four vertices; the list itself is in no particular order.
  struct TOrderedLink {
    int Order;
    TLinkItem* Link;
    TSplineKey Key;
    const TPosItem* FromBox; // the from-note's last position on the sheet
    const TPosItem* ToBox;   // the to-note's
  };
  const std::vector<TOrderedLink>& DrawableLinks();
  void Prune();
  // Labels of links between the same two notes (either way round) would print over each
  // other at the middle of their curves; each is moved along its own curve to a place clear
  // of the ones before it. Fills FLabelPlaces for the links of such groups.
  void PlaceSharedLabels(const std::vector<const TOrderedLink*>& links);
  struct TLabelPlace {
    float At = 0.5f;
    TVertex Point;
  };
  std::unordered_map<const TLinkItem*, TLabelPlace> FLabelPlaces;

  std::vector<TPosItem*> FSelection;
  TLinkItem* FFocusedLink = nullptr;
  std::vector<TPosItem*> FPositions;
  std::vector<TOrderedLink> FLinks;
  std::vector<TOrderedLink> FDrawList;
  // Kept from paint to paint so that a paint allocates nothing: the placed notes,
  // the selection (sorted), the links shown, the aggregated links of one note, the label
  // measures by relation and the labels' pairs of notes.
  // A set of addresses by open addressing, its table reused: clearing it frees nothing.
  class TAddressSet {
  public:
    void Clear(std::size_t expected);
    void Insert(const void* p);
    bool Contains(const void* p) const;

  private:
    static std::size_t Slot(const void* p, std::size_t mask);
    std::vector<const void*> FSlots;
    std::size_t FMask = 0;
  };
  TAddressSet FPlaced;
  std::vector<const TPosItem*> FSelectedSorted;
  std::vector<const TOrderedLink*> FShown;
  std::vector<TLinkItem*> FAggregated;
  // While the project is fixed: whether the first paint has been made, and the aggregation
  // notes placed here with their links.
  bool FFixedKept = false;
  std::vector<std::pair<TNoteItem*, std::vector<TLinkItem*>>> FFixedAggregated;
  // What the label of a relation type needs, measured once per paint.
  struct TLabelSize {
    int Centre = 0; // the width Draw centres on (the name alone)
    int Height = 0;
    double Drawn = 0;     // sheet-unit width of the name as drawn
    double DrawnStar = 0; // the same with "* " in front
    double DrawnHeight = 0;
  };
  std::unordered_map<const void*, TLabelSize> FLabelSizes;
  struct TPairEntry {
    const void* A;
    const void* B;
    const TOrderedLink* Link;
  };
  std::vector<TPairEntry> FPairs;
  std::vector<QRectF> FTaken;
  std::vector<struct TPendingLabel> FLabels;    // smooth style: labels drawn over all curves

  // What is worked out from a link's vertices alone, kept while they stay the same (the mouse
  // moves far more often than the sheet changes): the hit-test samples in runs with their
  // boxes, the box of the whole curve and its middle point.
  static constexpr int RunLength = 16;
  static constexpr int MaxRuns = (MaxHitSamples + RunLength - 1) / RunLength;
  struct TLinkCache {
    TSplineKey Key;
    bool Filled = false;
    bool HitFilled = false; // the samples and their boxes, filled for Key
    int Count = 0;
    QPoint Points[MaxHitSamples];
    int Runs = 0;
    QRect RunBox[MaxRuns];
    QRect HitBox;
    TSplineBounds Hull{};
    TVertex Middle;
  };
  std::unordered_map<const void*, TLinkCache> FCache;
  // The entries of the last DrawableLinks, by place: an unchanged sheet finds them there
  // without a look-up.
  std::vector<const TLinkItem*> FLastLinks;
  std::vector<TLinkCache*> FLastEntries;
  std::vector<TLinkCache*> FEntries;
  // The entries of FLinks, in the same order, filled for their current vertices.
  const std::vector<TLinkCache*>& LinkEntries();
  static void FillHitSamples(TLinkCache& e);
};
