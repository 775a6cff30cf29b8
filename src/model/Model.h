#pragma once
// The project model. Plain C++ (no Qt); strings are UTF-8 (the data files' encodings: DataFormat.h),
// colours 0x00BBGGRR, coordinates in sheet units.
//
// How other layers use it:
// - The main window owns one TContainer (the project). Everyone else holds a plain reference.
//   Read items through the container (Note(i), NoteCount(), ...) or the pools; each item exposes
//   its record (Data()) and named getters (Caption(), Width(), ...). Item i of a pool is at
//   IndexOf(item) in constant time.
// - Change items only through their setters (they mark the item modified, and rename tree nodes
//   where needed) and the container's add/place/change operations. Remove an item with its
//   Delete(): it cascades (a note takes its attachments, positions, links and tree nodes with it).
//   The removed items are kept by the undo history, so the pointer stays valid memory while the
//   project no longer contains it (ContainsNote/ContainsSheet/ContainsAttachment say false); an
//   item's Id() is never reused.
// - Every change is part of a step of the project's undo history (History.h): wrap what one user
//   action does in a TStepScope named for the Edit menu ("Move 3 Notes"); a change outside any
//   scope is a step of its own. project.History().Undo()/Redo() take steps back and forth exactly.
// - Windows that show the project register a TProjectObserver (ProjectObserver.h) with
//   project.Register(): each step, undo and redo tells them once what was added, removed and
//   changed, and on which sheet.
// - Membership lists (TRelationShip): note->Positions(), ->LinksOut(), ->LinksIn(), ...; read
//   with MemberCount() and Member(i) / MemberAs<TPosItem>(i), or range-for over TPoolItem*.
// - The model shows nothing itself. The window layer implements TModelUi (ModelUi.h) and
//   installs it once with SetModelUi(): it receives RefreshNavigators after adds, tree node
//   renames / image changes / deletions (node handles are the window layer's, passed through
//   TTreeNodeInfo::Node as void*), and the model's few messages. Progress of a load goes to the
//   TProgressBar set with TContainer::SetProgressBar.
// - Failures are thrown as TModelError (a std::runtime_error) whose what() is the text to show.
// - Header files (.jex) are read and written with TIniFile (IniFile.h). SaveProject writes the
//   header together with the data files; the keys it sets come from TContainer::HeaderKeys.
#include "Container.h"
#include "DataFormat.h"
#include "History.h"
#include "Items.h"
#include "ModelError.h"
#include "ModelUi.h"
#include "Pools.h"
#include "ProjectObserver.h"
#include "Records.h"
