// Dragging the selected notes out of a sheet window and dropping notes onto it.
#include "DrawSheet.h"
#include "ScreenPaint.h"

#include "Container.h"
#include "DragObjects.h"
#include "DrawBots.h"
#include "LinkForms.h"
#include "SheetView.h"
#include "SheetWindowServices.h"
#include "VCanvas.h"

#include <QDrag>
#include <QLabel>
#include <QPointer>

namespace {
// "Move Note "Budget"" or "Move 3 Notes" when every dropped note is on the sheet already, else
// "Place ...".
std::string PlaceStepName(const TContainer& project, TDragNotes& notes, const TSheetItem* sheet) {
  // The name has to be built before anything is placed, because placing gives the notes the very
  // positions that FindPosition looks for here. Items that are not notes of this project are left
  // out of both the test and the count. With three notes of which one is new to the sheet, moved
  // ends false and the step reads "Place 3 Notes".
  std::vector<TNoteItem*> dropped;
  bool moved = true;
  for (int i = 0; i < notes.Count(); ++i)
    if (auto* note = dynamic_cast<TNoteItem*>(notes.Item(i)); note && project.ContainsNote(note)) {
      dropped.push_back(note);
      moved = moved && project.FindPosition(note, sheet);
    }
  const std::string verb = moved ? "Move " : "Place ";
  if (dropped.size() == 1)
    return verb + ItemTitle(dropped.front());
  return verb + std::to_string(dropped.size()) + " Notes";
}

// Navigator windows (the overlap window serves the navigator's drags) and property windows
// may place a note that already belongs to the sheet.
bool FromNavigatorOrProperties(const QObject* source) {
  // The match goes by class name through Qt's meta-object, so these windows need not be included
  // here. Renaming one of them would still compile, but its drags would no longer match.
  return source && (source->inherits("TNavForm") || source->inherits("TOverLp") ||
                    source->inherits("TPropertyFrm"));
}
} // namespace

// Judges the whole drag by its first item, which must be a note of this window's project. A note
// without a position on the sheet may come from anywhere; one that has a position is taken from
// this window when it is placed (a move), or from the navigator and property windows.
bool TDrawSheet::AcceptNotes(const TDragNotes* drag) const {
  const auto* n = drag ? dynamic_cast<const TNoteItem*>(drag->Item(0)) : nullptr;
  if (!n || !FSheet || !Container || !Container->ContainsNote(n))
    return false;
  if (!n->HasPositionOn(FSheet))
    return true;
  if (n->IsPlacedOn(FSheet) && drag->Source() == this)
    return true;
  return FromNavigatorOrProperties(drag->Source());
}

std::shared_ptr<TDragNotes> TDrawSheet::PB_SheetStartDrag() {
  if (!View)
    return nullptr;
  const auto notes = View->SelectedNotes();
  if (notes.empty())
    return nullptr;
  auto drag = std::make_shared<TDragNotes>(this);
  drag->SetItems(std::vector<TPoolItem*>(notes.begin(), notes.end()));
  // Offsets are measured from where the button went down, not from where the pointer was once the
  // drag began. PB_SheetDragDrop adds them to the drop point, so a dragged group keeps its
  // arrangement.
  drag->ComputeOffsets(FSheet, BufferCanvas->Unscale(PressPoint.x()),
                       BufferCanvas->Unscale(PressPoint.y()));
  return drag;
}

void TDrawSheet::StartNoteDrag() {
  std::shared_ptr<TDragNotes> object = PB_SheetStartDrag();
  if (!object)
    return;
  // A drag runs its own event loop, during which this window may be destroyed. The guarded pointer
  // turns null then, and no member may be touched after that.
  QPointer<TDrawSheet> self(this);
  FDragging = true;
  // When a DragRunner is set it carries out the drag in place of the platform's.
  if (DragRunner) {
    DragRunner(object);
  } else {
    auto* drag = new QDrag(PB_Sheet);
    // The QDrag takes ownership of the mime data and Qt disposes of the QDrag, so neither is
    // deleted here.
    drag->setMimeData(new TDragMimeData(object));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  }
  if (!self)
    return;
  // The platform's drag takes the release of the button: the press ends here.
  FDragging = false;
  NotePressed = false;
  DragSuppressed = false;
  FDragObjectOver = nullptr;
  HideLinkHint();
  LinkMode = false;
  RefreshSheet(false);
}

void TDrawSheet::HideLinkHint() {
  LinkHint->hide();
  HintShown = false;
}

void TDrawSheet::ShowLinkHint(TNoteItem* target) {
  const TPosItem* p = Container->FindPosition(target, FSheet);
  if (!p)
    return;
  LinkHint->setText(QStringLiteral("Link to this note..."));
  // At least the classic 100 x 15, and as large as the hint's own font needs for the whole text.
  const QSize need = LinkHint->sizeHint();
  // The note's position is in sheet units: it is scaled to pixels and the scroll position is taken
  // off to get a place in the visible area.
  LinkHint->setGeometry(BufferCanvas->Scale(p->X()) - HorzPosition(), BufferCanvas->Scale(p->Y()) - VertPosition(),
                        std::max(100, need.width()), std::max(15, need.height()));
  LinkHint->show();
  LinkHint->raise();
}

// Answers whether a drop would be taken and keeps the drag's feedback current. For a drag of this
// window's own notes either the frame or the link hint shows, not both, and HintShown tells which.
// LinkMode, set here, later decides whether PB_SheetDragDrop links or places.
bool TDrawSheet::PB_SheetDragOver(TDragObject* source, int x, int y, TDragState state) {
  if (!Live())
    return false;
  bool accept = false;
  if (auto* notes = dynamic_cast<TDragNotes*>(source)) {
    accept = AcceptNotes(notes);
    const bool own = notes->Source() == this;
    switch (state) {
    case TDragState::Leave:
      // SelBotShowLast toggles the frame, so on leaving it is called only while the frame, not the
      // hint, is on the picture.
      if (own && !HintShown)
        SelBotShowLast();
      if (HintShown)
        HideLinkHint();
      // A link is offered only while the pointer is over its target.
      LinkMode = false;
      FDragObjectOver = nullptr;
      break;
    case TDragState::Enter:
      // A new drag never inherits the link offer of an earlier one.
      LinkMode = false;
      FDragObjectOver = source;
      if (own && !HintShown)
        SelBotShowLast();
      break;
    case TDragState::Move:
      FDragObjectOver = source;
      LastPoint = QPoint(x, y);
      // Notes dragged in from elsewhere get neither frame nor link offer; dropping them places
      // them.
      if (!own)
        break;
      if (!HintShown && !SelBot->Notes.empty())
        MoveDragFrame(x, y);
      TNoteItem* target = View->NoteAt(x, y);
      auto* dragged = dynamic_cast<TNoteItem*>(notes->Item(0));
      // A link needs exactly one dragged note, a different note under the pointer and at least one
      // relation type in the project to choose from.
      const bool others = target && notes->Count() == 1 && dragged && target != dragged &&
                          Container->RelationCount() > 0;
      const bool aggregation =
          others && (target->IsAggregation() || dragged->IsAggregation());
      if (others && !aggregation) {
        // The frame is taken away only on the first move over a target; toggling it again on later
        // moves would bring it back.
        if (!HintShown) {
          HintShown = true;
          SelBotShowLast();
        }
        ShowLinkHint(target);
        LinkMode = true;
      } else {
        // No link is offered here (an aggregation note among them, too): a drop places.
        LinkMode = false;
        if (HintShown) {
          HideLinkHint();
          SelBotShowLast();
        }
      }
      break;
    }
  } else if (dynamic_cast<TDragNewNote*>(source)) {
    accept = true;
    if (state == TDragState::Leave)
      FDragObjectOver = nullptr;
    else
      FDragObjectOver = source;
  }
  return accept;
}

void TDrawSheet::PB_SheetDragDrop(TDragObject* source, int x, int y) {
  if (!Live())
    return;
  FDragObjectOver = nullptr;
  const int sx = BufferCanvas->Unscale(x);
  const int sy = BufferCanvas->Unscale(y);
  if (auto* notes = dynamic_cast<TDragNotes*>(source)) {
    if (!LinkMode) {
      {
        // The scope gathers all placements into one history step, and its block closes the step
        // before the repaint.
        TStepScope step(Container->History(), PlaceStepName(*Container, *notes, FSheet));
        for (int i = 0; i < notes->Count(); ++i)
          if (auto* note = dynamic_cast<TNoteItem*>(notes->Item(i)); note && Container->ContainsNote(note))
            Container->PlaceNoteAt(note, FSheet, sx + notes->OffsetX(i), sy + notes->OffsetY(i));
      }
      // Repainting with notification also refreshes the other sheet windows.
      RefreshSheet(true);
      return;
    }
    // The link offer is cleared before the modal dialog opens, so nothing that happens meanwhile
    // still finds it.
    LinkMode = false;
    HideLinkHint();
    auto* from = dynamic_cast<TNoteItem*>(notes->Item(0));
    TNoteItem* to = View->NoteAt(x, y);
    if (!from || !to)
      return;
    TNewLinkForm* form = NewLinkForm();
    form->Prepare(Container, from, to, FSheet);
    // The history step opens only after the dialog is accepted, so cancelling records none.
    if (ExecModal(*form) != QDialog::Accepted)
      return;
    {
      TStepScope step(Container->History(), "New Link");
      // AddLink may return null. The line's width, colour and arrows are set inside the same step
      // as the link they belong to.
      if (TLinkItem* link = Container->AddLink(from, to, form->ChosenRelation, FSheet)) {
        link->SetLineWidth(form->ChosenWidth);
        link->SetLineColor(form->ChosenColor);
        link->SetArrowKind(static_cast<TByte>(form->ChosenArrowKind));
      }
    }
    RefreshSheet(true);
  } else if (dynamic_cast<TDragNewNote*>(source)) {
    TNoteItem* note = nullptr;
    {
      TStepScope step(Container->History(), "New Note");
      note = Container->AddNote(TNote());
      if (!note)
        return;
      // Creating and placing the note share one step, so they belong together in the history.
      Container->PlaceNoteAt(note, FSheet, sx, sy);
    }
    RefreshSheet(true);
    if (NoteEditor && NoteEditor->Window()) {
      NoteEditor->ShowItem(Container, note);
      NoteEditor->Window()->show();
      NoteEditor->Window()->raise();
    }
    RefreshSheet(true);
  }
}
