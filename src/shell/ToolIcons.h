#pragma once
// The tool bar images of the main window: the desktop theme's where it has one, else painted.
#include <QIcon>

enum class TToolImage {
  NewProject, OpenProject, SaveProject, Print, Exit, Import, AutoSave, Search, Tile, Cascade,
  FitToScreen, Relations, NewNote, NewSheet, ZoomIn, ZoomOut, Help, NoteStack, Undo, Redo
};

// The desktop icon theme's icon for an image with a standard meaning (document-new, zoom-in, ...),
// else ours, painted.
QIcon ToolIcon(TToolImage image);
QIcon PaintedToolIcon(TToolImage image);
// The freedesktop name looked up for the image; null for images of ours alone.
const char* ToolIconThemeName(TToolImage image);
// The stack of notes new notes are dragged from, at any size.
QPixmap NoteStackPixmap(int size, qreal dpr);
