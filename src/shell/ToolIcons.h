#pragma once
// The tool bar images of the main window, painted in code.
#include <QIcon>

enum class TToolImage {
  NewProject, OpenProject, SaveProject, Print, Exit, Import, AutoSave, Search, Tile, Cascade,
  FitToScreen, Relations, NewNote, NewSheet, ZoomIn, ZoomOut, Help, NoteStack
};

QIcon ToolIcon(TToolImage image);
// The stack of notes new notes are dragged from, at any size.
QPixmap NoteStackPixmap(int size, qreal dpr);
