/*
 * Decides what can be dragged in the navigator and carries out the drop. NavStartDrag wraps the
 * dragged node's item in a drag object of its kind, and NavDragKind recovers that kind from the
 * object's class. NavAcceptsDrop pairs kinds with targets, and NavDrop applies the same test
 * before it changes the project.
 */
#include "NavDrop.h"

#include "Container.h"
#include "DragObjects.h"
#include "Items.h"
#include "ModelText.h"
#include "Prompter.h"

TNavDragKind NavDragKind(const TDragObject* object) {
  if (dynamic_cast<const TDragNotes*>(object))
    return TNavDragKind::Notes;
  if (dynamic_cast<const TDragAttach*>(object))
    return TNavDragKind::Attachments;
  if (dynamic_cast<const TDragSheets*>(object))
    return TNavDragKind::Sheets;
  return TNavDragKind::None;
}

bool NavAcceptsDrop(TNavDragKind drag, TNodeKind target) {
  switch (drag) {
  case TNavDragKind::Notes:
  case TNavDragKind::Sheets:
    return target == TNodeKind::Sheet;
  case TNavDragKind::Attachments:
    return target == TNodeKind::Note;
  case TNavDragKind::None:
    break;
  }
  return false;
}

// Nodes other than notes, attachments and sheets, such as the branches, give null and so start no
// drag.
std::shared_ptr<TDragObject> NavStartDrag(TNodeData data, QObject* source) {
  std::shared_ptr<TMultiDragObject> drag;
  if (data.Kind == TNodeKind::Note)
    drag = std::make_shared<TDragNotes>(source);
  else if (data.Kind == TNodeKind::Attachment)
    drag = std::make_shared<TDragAttach>(source);
  else if (data.Kind == TNodeKind::Sheet)
    drag = std::make_shared<TDragSheets>(source);
  else
    return nullptr;
  drag->AddItem(static_cast<TPoolItem*>(data.Ptr));
  return drag;
}

bool NavDrop(TContainer& project, const TDragObject* object, TNodeData target) {
  const TNavDragKind kind = NavDragKind(object);
  if (!NavAcceptsDrop(kind, target.Kind))
    return false;
  // The cast holds because an accepted kind means one of the three drag classes, each a
  // TMultiDragObject.
  const auto* items = static_cast<const TMultiDragObject*>(object);
  auto error = [](const std::string& text) {
    Prompter().Message(jexui::ToQ(text), TPrompter::Kind::Error, TPrompter::Ok);
  };
  if (kind == TNavDragKind::Notes) {
    TSheetItem* sheet = target.Sheet();
    for (int i = 0; i < items->Count(); ++i) {
      auto* note = dynamic_cast<TNoteItem*>(items->Item(i));
      // Items this project does not hold are skipped silently.
      if (!note || !project.ContainsNote(note))
        continue;
      // A refused note is reported and the loop goes on to the next.
      if (!project.PlaceNote(note, sheet))
        error(note->Caption() + " is already positioned on " + sheet->Caption() + " ...");
    }
  } else if (kind == TNavDragKind::Attachments) {
    TNoteItem* note = target.Note();
    for (int i = 0; i < items->Count(); ++i)
      if (auto* a = dynamic_cast<TAttachItem*>(items->Item(i)); a && project.ContainsAttachment(a))
        project.CopyAttachmentTo(a, note);
  } else {
    TSheetItem* on = target.Sheet();
    for (int i = 0; i < items->Count(); ++i) {
      auto* sheet = dynamic_cast<TSheetItem*>(items->Item(i));
      if (!sheet || !project.ContainsSheet(sheet))
        continue;
      if (project.IsAggregatedOn(sheet, on)) {
        error(sheet->Caption() + " is already positioned on " + on->Caption() +
              " as an aggregation note...");
        continue;
      }
      TNote record;
      // A sheet cannot be placed directly, so a note of kind 0 stands for it, taking over its
      // caption and colour as they are now.
      record.NoteKind = 0;
      record.Color = sheet->Color();
      record.Caption = sheet->Caption();
      record.AggSheet = sheet;
      TNoteItem* note = project.AddNote(record);
      // Ends the whole drop; sheets handled earlier in the loop stay placed.
      if (!note)
        return false;
      project.PlaceNote(note, on);
    }
  }
  // Also reached when items were skipped or refused: true means the target took this kind of drag.
  return true;
}
