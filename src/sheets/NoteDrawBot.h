#pragma once
// Draws one note box: fill, picture, logos, caption and selection.
#include "DrawBot.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <string>

class TImageCache;

class TNoteDrawBot : public TDrawBot {
public:
  explicit TNoteDrawBot(TVCanvas* canvas);

  TNoteItem* Note = nullptr;   // not owned
  TSheetItem* Sheet = nullptr; // not owned
  bool DrawImage = true;
  bool DrawLogo = true;
  bool DrawCaption = true;
  // Decoded pictures and logos; the shared cache unless set.
  TImageCache* Images = nullptr;
  // A picture or logo path that does not exist is looked for here by its file name, so that a
  // project moved to another folder (or from another system) still shows its pictures.
  QString ProjectFolder;

  void SetGhostMode() override;
  void SetFullMode() override;
  void Draw() override;

  // False only when Draw would paint no pixel inside the sheet-unit area (caption overflow
  // included), so that the view can skip the note without changing the picture.
  bool MayShowIn(const QRect& area);

  // Smooth style: outline, tint and corner squares of a selected note.
  QColor SelectionColor = QColor(0x1f, 0x6f, 0xd8);

  // The caption text of a note: "Caption <links>".
  static QString CaptionText(const TNoteItem* note);
  // The 32 x 32 logo square of cell k in a box at (x, y) of (clipped) size w x h.
  static TRect LogoRect(int x, int y, int w, int h, int k);

private:
  // The note's last position on the sheet and whether any of its positions there is placed,
  // found for FLocated.
  void Locate();
  const TNoteItem* FLocated = nullptr;
  const TPosItem* FLast = nullptr;
  bool FPlaced = false;
  void DrawCaptionText(int px, int py);
  void DrawFittedCaption(int px, int py);
  // The line as drawn within `device` pixels: whole, or cut with an ellipsis.
  QString Fitted(const QString& line, int device) const;
  void DrawSmoothSelection(int px, int py, int w, int h);
  QImage LoadImage(const std::string& file);
  int Width(const QString& s);
  int Height(const QString& s);
};
