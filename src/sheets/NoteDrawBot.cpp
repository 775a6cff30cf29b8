#include "NoteDrawBot.h"

#include "ImageCache.h"
#include "Items.h"
#include "SheetErrors.h"
#include "SheetText.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <algorithm>
#include <cmath>

TNoteDrawBot::TNoteDrawBot(TVCanvas* canvas) : TDrawBot(canvas) { TNoteDrawBot::SetFullMode(); }

void TNoteDrawBot::SetGhostMode() {
  TDrawBot::SetGhostMode();
  FLocated = nullptr;
  DrawImage = DrawLogo = DrawCaption = false;
}

void TNoteDrawBot::SetFullMode() {
  TDrawBot::SetFullMode();
  FLocated = nullptr;
  DrawImage = DrawLogo = DrawCaption = true;
}

QString TNoteDrawBot::CaptionText(const TNoteItem* note) {
  const int links = note->LinksOut().MemberCount() + note->LinksIn().MemberCount();
  return FromModelText(note->Caption()) + QStringLiteral(" <") + QString::number(links) +
         QLatin1Char('>');
}

TRect TNoteDrawBot::LogoRect(int x, int y, int w, int h, int k) {
  const int c = k % 3;
  const int r = k / 3;
  // Integer division truncates toward zero, also for boxes narrower than the grid.
  const int sx = (w - 2 - 96) / 2 + 32;
  const int sy = (h - 2 - 96) / 2 + 32;
  const int left = x + c * sx + 1;
  const int top = y + r * sy + 1;
  return TRect{left, top, left + 32, top + 32};
}

QImage TNoteDrawBot::LoadImage(const std::string& file) {
  if (file.empty())
    return {};
  TImageCache& cache = Images ? *Images : TImageCache::Shared();
  // File names are the file system's own bytes (UTF-8 here), not text of the data files.
  const QString path = QFile::decodeName(QByteArray::fromStdString(file));
  if (QFileInfo(path).isFile())
    return cache.Image(path);
  if (ProjectFolder.isEmpty())
    return {};
  // The name after the last separator of either system.
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(cut + 1);
  if (name.isEmpty())
    return {};
  QString folder = ProjectFolder;
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return cache.Image(folder + name);
}

int TNoteDrawBot::Width(const QString& s) { return Canvas->Scale(Canvas->TextWidth(s)); }
int TNoteDrawBot::Height(const QString& s) { return Canvas->Scale(Canvas->TextHeight(s)); }

void TNoteDrawBot::Draw() {
  if (!Note || !Sheet)
    throw EInvalidPointer("TNoteDrawBot: Members not initialized...");
  if (FLocated != Note)
    Locate();
  FLocated = nullptr;
  const TPosItem* p = FLast;
  if (!p)
    throw EInvalidPointer("TNoteDrawBot: No Position...");
  if (!FPlaced)
    return;
  const int px = p->X();
  const int py = p->Y();
  int w = Note->Width();
  int h = Note->Height();
  if (px + w >= Sheet->Width())
    w = Sheet->Width() - px;
  if (py + h >= Sheet->Height())
    h = Sheet->Height() - py;

  TVCanvas& c = *Canvas;
  // Frame and shadow in the ink of the sheet's ground: light on a dark sheet.
  const std::uint32_t ink = Xor ? 0 : InkOn(Sheet->Color());
  c.Pen->SetWidth(0);
  c.Pen->SetColor(ink);
  c.Pen->SetStyle(TPenStyle::Solid);
  if (Note->IsAggregation()) {
    c.Brush().SetColor(ink);
    c.Brush().SetStyle(TBrushStyle::Solid);
    c.Rectangle(px + 5, py + 5, px + 5 + w, py + 5 + h);
  }
  if (Fill) {
    c.Brush().SetColor(Note->Color());
    c.Brush().SetStyle(TBrushStyle::Solid);
  } else {
    c.Brush().SetStyle(TBrushStyle::Clear);
  }
  c.Pen->SetMode(Xor ? TPenMode::Xor : TPenMode::Copy);
  c.Rectangle(px, py, px + w, py + h);
  c.Pen->SetMode(TPenMode::Copy);
  c.Pen->SetStyle(TPenStyle::Solid);
  c.Brush().SetColor(Note->Color());
  c.Brush().SetStyle(TBrushStyle::Solid);

  if (DrawImage && !Note->IsAggregation()) {
    const QImage picture = LoadImage(Note->PictureFile());
    if (!picture.isNull())
      c.StretchDraw(TRect{px + 1, py + 1, px + w - 1, py + h - 1}, picture);
  }
  if (DrawLogo && !Note->IsAggregation()) {
    const QImage logo = LoadImage(Note->LogoFile());
    if (!logo.isNull())
      c.StretchDraw(LogoRect(px, py, w, h, Note->LogoPos()), logo);
  }
  // A selected note is tinted and marked before its caption is written, so that the text
  // stays readable over the marks.
  const bool smoothSelection = Selected && c.Smooth() && !Xor;
  if (smoothSelection)
    DrawSmoothSelection(px, py, w, h);
  if (DrawCaption && (!c.Smooth() || c.TextReadable())) {
    // The caption stands on the note's own colour.
    const std::uint32_t textInk = c.TextInk;
    c.TextInk = InkOn(Note->Color());
    DrawCaptionText(px, py);
    c.TextInk = textInk;
  }

  if (Selected && !smoothSelection) {
    c.Pen->SetColor(ink ^ 0xFFFFFF);
    c.Pen->SetStyle(TPenStyle::Dot);
    c.Brush().SetColor(ink);
    c.Brush().SetStyle(TBrushStyle::BDiagonal);
    c.Rectangle(px, py, px + w, py + h);
    c.Pen->SetColor(ink);
    c.Pen->SetStyle(TPenStyle::Solid);
    c.Brush().SetColor(ink);
    c.Brush().SetStyle(TBrushStyle::Solid);
    c.Rectangle(px, py, px + 7, py + 7);
    c.Rectangle(px, py + h, px + 7, py + h - 7);
    c.Rectangle(px + w, py, px + w - 7, py + 7);
    c.Rectangle(px + w, py + h, px + w - 7, py + h - 7);
    c.Pen->SetMode(TPenMode::Copy);
    c.Brush().SetColor(Note->Color());
  }
}

// A light tint, an outline in the selection colour over the box edge, and the corner squares
// the mouse resizes by, centred on the corners.
void TNoteDrawBot::DrawSmoothSelection(int px, int py, int w, int h) {
  TVCanvas& c = *Canvas;
  QPainter& p = *c.Canvas;
  const QRect device = DeviceRect(c.MapX(px), c.MapY(py), c.MapX(px + w), c.MapY(py + h));
  p.fillRect(device, QColor(SelectionColor.red(), SelectionColor.green(), SelectionColor.blue(), 40));
  c.PrepareSmooth();
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(SelectionColor, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // A two-pixel pen on the pixel boundary: one pixel outside the box, one on its edge.
  p.drawRect(QRectF(device.left(), device.top(), device.width(), device.height()));
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(SelectionColor);
  const double side = std::max(5.0, 7 * c.ScaleFactor);
  const QRectF box(device.left(), device.top(), device.width(), device.height());
  for (const QPointF& k : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    const QPointF at(std::round(k.x() - side / 2), std::round(k.y() - side / 2));
    p.drawRect(QRectF(at, QSizeF(std::round(side), std::round(side))).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  p.setPen(pen);
  p.setBrush(brush);
}

// The caption wraps greedily at spaces inside the note's own (unclipped) box; lines are not
// clipped on the right, and nothing is drawn below the box after the first line. The smooth
// style keeps every line inside the box, cutting what does not fit with an ellipsis.
void TNoteDrawBot::DrawCaptionText(int px, int py) {
  TVCanvas& c = *Canvas;
  if (c.Smooth()) {
    DrawFittedCaption(px, py);
    return;
  }
  const QString text = CaptionText(Note);
  const int avail = Note->Width() - 8;
  const int x0 = px + 3;
  const int y0 = py + 3;
  const int bottom = py + 1 + Note->Height();
  if (Width(text) <= avail) {
    c.TextOut(x0, y0, text);
    return;
  }
  QString rest = text + QLatin1Char(' ');
  QString pending;
  const int lineHeight = Height(rest);
  int y = y0;
  for (;;) {
    QString line;
    int count = 0;
    while (count < 100 && Width(line + pending) < avail) {
      ++count;
      line += pending;
      const qsizetype space = rest.indexOf(QLatin1Char(' '));
      const qsizetype take = space < 0 ? rest.size() : space + 1;
      pending = rest.left(take);
      rest.remove(0, take);
    }
    if (line.isEmpty() && !pending.isEmpty()) {
      line = pending;
      pending.clear();
    }
    c.TextOut(x0, y, line);
    y += lineHeight;
    // A line height of 0 (at extreme zooms) would never reach the bottom.
    if (lineHeight <= 0 || Width(pending + rest) < avail || y + lineHeight > bottom ||
        count >= 100)
      break;
  }
  if (y + lineHeight < bottom)
    c.TextOut(x0, y, pending + rest);
}

QString TNoteDrawBot::Fitted(const QString& line, int device) const {
  const TVCanvas& c = *Canvas;
  if (c.DrawnTextWidth(line) <= device)
    return line;
  static const QString ellipsis(QChar(0x2026));
  if (c.DrawnTextWidth(ellipsis) > device)
    return {};
  // The longest start that fits with the ellipsis after it.
  qsizetype low = 0, high = line.size();
  while (low < high) {
    const qsizetype mid = (low + high + 1) / 2;
    if (c.DrawnTextWidth(line.left(mid).trimmed() + ellipsis) <= device)
      low = mid;
    else
      high = mid - 1;
  }
  // Never half of a surrogate pair.
  if (low > 0 && line.at(low - 1).isHighSurrogate())
    --low;
  return line.left(low).trimmed() + ellipsis;
}

// The lines break where the classic caption breaks; a word wider than the box, and the text
// left when the box has room for no more lines, end in an ellipsis at the box's right edge. The
// first line is drawn even in a box too low for it.
void TNoteDrawBot::DrawFittedCaption(int px, int py) {
  TVCanvas& c = *Canvas;
  const int avail = Note->Width() - 8;
  const int x0 = px + 3;
  const int device = c.MapX(px + Note->Width() - 3) - c.MapX(x0);
  if (avail <= 0 || device <= 0)
    return;
  const QString text = CaptionText(Note);
  const int bottom = py + 1 + Note->Height();
  const int lineHeight = Height(text);
  QString rest = text;
  for (int y = py + 3;; y += lineHeight) {
    // The last line that fits takes all that is left.
    if (lineHeight <= 0 || y + 2 * lineHeight > bottom || Width(rest) < avail) {
      c.TextOut(x0, y, Fitted(rest, device));
      return;
    }
    // Whole words while they fit, at least one.
    qsizetype end = 0;
    for (;;) {
      const qsizetype space = rest.indexOf(QLatin1Char(' '), end);
      if (end > 0 && Width(rest.left(space < 0 ? rest.size() : space)) >= avail)
        break;
      end = space < 0 ? rest.size() : space + 1;
      if (space < 0)
        break;
    }
    if (end >= rest.size()) {
      c.TextOut(x0, y, Fitted(rest, device));
      return;
    }
    c.TextOut(x0, y, Fitted(rest.left(end).trimmed(), device));
    rest = rest.mid(end).trimmed();
    if (rest.isEmpty())
      return;
  }
}

// One walk over the note's positions for both answers; MayShowIn leaves them for the Draw
// that follows it.
void TNoteDrawBot::Locate() {
  FLocated = Note;
  FLast = nullptr;
  FPlaced = false;
  for (TPoolItem* item : Note->Positions()) {
    const auto* pos = static_cast<const TPosItem*>(item);
    if (pos->Sheet() == Sheet) {
      FLast = pos;
      FPlaced = FPlaced || pos->IsPlaced();
    }
  }
}

bool TNoteDrawBot::MayShowIn(const QRect& area) {
  if (!Note || !Sheet)
    return true; // let Draw raise its error
  Locate();
  const TPosItem* p = FLast;
  if (!p)
    return true;
  if (!FPlaced)
    return false;
  const int px = p->X();
  const int py = p->Y();
  int w = Note->Width();
  int h = Note->Height();
  if (px + w >= Sheet->Width())
    w = Sheet->Width() - px;
  if (py + h >= Sheet->Height())
    h = Sheet->Height() - py;
  // Box and shadow (corners in any order, so a clipped box may reach back to the left).
  QRect box = QRect(QPoint(std::min(px, px + w), std::min(py, py + h)),
                    QPoint(std::max(px, px + w) + 5, std::max(py, py + h) + 5));
  if (DrawLogo && !Note->IsAggregation() && !Note->LogoFile().empty()) {
    for (const int k : {0, 8, Note->LogoPos()}) {
      const TRect r = LogoRect(px, py, w, h, k);
      box |= QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    }
  }
  // Smooth selection squares stand half outside the box.
  const int reach = Canvas->Smooth() ? 2 + Canvas->Unscale(5) : 2;
  box.adjust(-reach, -reach, reach, reach);
  if (box.intersects(area))
    return true;
  // Only a caption drawn can reach past the box.
  if (!DrawCaption || (Canvas->Smooth() && !Canvas->TextReadable()))
    return false;
  // Caption lines start at x + 3 and may run past the box on the right; every line is a
  // piece of the whole text, and none lies below the lower limit but the first.
  const int y0 = py + 3;
  const int lineHeight = std::max(Height(QStringLiteral("X")), Canvas->TextHeight(QString()));
  const int bottom = std::max(y0 + lineHeight, py + 1 + Note->Height());
  const int drawnLine = Canvas->ScaleFactor > 0
                            ? static_cast<int>(Canvas->DrawnTextHeight() / Canvas->ScaleFactor)
                            : 0;
  const int top = y0 - 2;
  const int low = std::max(bottom, y0 + drawnLine) + lineHeight + 2;
  if (low < area.top() || top > area.bottom())
    return false;
  const int x0 = px + 3;
  if (x0 - 2 > area.right())
    return false;
  if (Canvas->ScaleFactor <= 0)
    return true;
  const QString text = CaptionText(Note) + QLatin1Char(' ');
  const double drawn = Canvas->DrawnTextWidth(text) / Canvas->ScaleFactor;
  return x0 + drawn * 1.1 + 8 >= area.left();
}
