#pragma once
// The main window's zoom list shows the exact zoom of the sheet in front: a zoom that is not one
// of the list's fixed entries gets an entry of its own, in order, until the zoom changes again.
class QComboBox;

void ShowZoomInList(QComboBox& list, int zoom);
// Whether the entry at index is one that ShowZoomInList added for a zoom off the fixed steps.
bool IsExactZoomEntry(const QComboBox& list, int index);
// Clears the list's selection (no sheet in front) and drops the added entry.
void ClearZoomList(QComboBox& list);
