#pragma once
// The navigator's drag and drop rules, apart from any widget: what a node starts dragging,
// which drags a node takes, and what a drop does to the project.
#include "TreeControl.h"

#include <memory>

class QObject;
class TDragObject;

enum class TNavDragKind { None, Notes, Attachments, Sheets };

TNavDragKind NavDragKind(const TDragObject* object);
// Notes and sheets go onto a sheet, attachments onto a note; nothing else is taken.
bool NavAcceptsDrop(TNavDragKind drag, TNodeKind target);
// The drag object for a node showing `data` (one item, with `source` as the window it came
// from), or nullptr for nodes that are not dragged.
std::shared_ptr<TDragObject> NavStartDrag(TNodeData data, QObject* source);
// Carries out an accepted drop on the node showing `target`: notes get a position on the
// sheet, attachments a copy below the note, sheets an aggregation note on the sheet. Items no
// longer in the project are skipped; each refused item is named in an error box.
// False when the project refused a new aggregation note: the remaining sheets are skipped and
// nothing needs refreshing.
bool NavDrop(TContainer& project, const TDragObject* object, TNodeData target);
