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
//   Delete(): it cascades (a note takes its attachments, positions, links and tree nodes with it),
//   and the pointer is dangling afterwards; ContainsNote/ContainsSheet/ContainsAttachment are
//   safe to call with such a pointer.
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
#include "Items.h"
#include "ModelError.h"
#include "ModelUi.h"
#include "Pools.h"
#include "Records.h"
