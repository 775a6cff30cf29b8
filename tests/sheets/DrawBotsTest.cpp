#include "DrawBots.h"

#include "ImageCache.h"
#include "SheetErrors.h"
#include "SheetFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Red = qRgb(255, 0, 0);

// Draws one note in full mode and returns the picture.
QImage DrawNote(TSheetFixture& f, TNoteItem* note, int w = 400, int h = 400,
                bool caption = false, bool selected = false, TImageCache* cache = nullptr) {
  TPaintSurface s(w, h);
  TNoteDrawBot bot(s.Canvas.get());
  bot.Sheet = f.Sheet;
  bot.Note = note;
  bot.DrawCaption = caption;
  bot.Selected = selected;
  bot.Images = cache;
  bot.Draw();
  return s.Done();
}

QString WriteImage(const QTemporaryDir& dir, const char* name, QColor colour, int w = 32,
                   int h = 32) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  const QString path = dir.filePath(QString::fromLatin1(name));
  EXPECT_TRUE(img.save(path));
  return path;
}

// The classic curve of the bot's link as the painter draws its rounded samples one by one.
void DrawSamplesOneByOne(TVCanvas& e, const TLinkDrawBot& bot) {
  std::vector<QPoint> samples;
  for (int i = 1; i <= SplineSamples; ++i) {
    const TVertex v = bot.Spline->Evaluate(static_cast<float>(i) / SplineSamples);
    const QPoint d(e.MapX(Nearest(v.X)), e.MapY(Nearest(v.Y)));
    if (samples.empty() || samples.back() != d)
      samples.push_back(d);
  }
  e.PolylineDevice(samples.data(), static_cast<int>(samples.size()));
}

// Every pixel alike; the first few that differ are named.
void ExpectSamePixels(const QImage& got, const QImage& want) {
  int shown = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.pixel(x, y) != want.pixel(x, y) && shown++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y;
}

} // namespace

TEST(NoteDrawBot, BoxIsClippedToTheSheet) {
  const struct {
    int sheetW, sheetH, x, y;
    QRect box; // outline pixels
  } cases[] = {
      {100, 400, 0, 0, QRect(0, 0, 100, 80)},     // 120 wide on a 100 wide sheet
      {400, 400, 0, 350, QRect(0, 350, 120, 50)}, // 80 high at y 350 on a 400 high sheet
      {400, 400, 30, 40, QRect(30, 40, 120, 80)},
      {400, 400, 280, 320, QRect(280, 320, 120, 80)}, // right edge at 399: clipped to the same
  };
  for (const auto& c : cases) {
    TSheetFixture f(c.sheetW, c.sheetH);
    TNoteItem* n = f.Note("Box", c.x, c.y, 120, 80);
    const QImage img = DrawNote(f, n, 420, 420);
    EXPECT_EQ(InkBox(img), c.box) << c.sheetW << "x" << c.sheetH << " at " << c.x << "," << c.y;
    EXPECT_EQ(img.pixel(c.box.left(), c.box.center().y()), Black);
    EXPECT_EQ(img.pixel(c.box.right(), c.box.center().y()), Black);
    EXPECT_EQ(img.pixel(c.box.center().x(), c.box.bottom()), Black);
    EXPECT_EQ(img.pixel(c.box.center()), Yellow);
  }
}

TEST(NoteDrawBot, UnplacedNoteDrawsNothingAndMissingMembersRaise) {
  TSheetFixture f;
  TNoteItem* n = f.Note("Hidden", -5, 20);
  TPaintSurface s(200, 200);
  const QImage before = s.Image.copy();
  TNoteDrawBot bot(s.Canvas.get());
  bot.Sheet = f.Sheet;
  bot.Note = n;
  bot.Draw();
  EXPECT_EQ(s.Image, before);

  const auto expectError = [](TDrawBot& b, const char* text) {
    try {
      b.Draw();
      ADD_FAILURE() << "no error for " << text;
    } catch (const EInvalidPointer& e) {
      EXPECT_STREQ(e.what(), text);
    }
  };
  TNoteDrawBot noNote(s.Canvas.get());
  noNote.Sheet = f.Sheet;
  expectError(noNote, "TNoteDrawBot: Members not initialized...");
  TNoteDrawBot noSheet(s.Canvas.get());
  noSheet.Note = n;
  expectError(noSheet, "TNoteDrawBot: Members not initialized...");
  TNoteDrawBot elsewhere(s.Canvas.get());
  elsewhere.Sheet = f.AddSheet("Other");
  elsewhere.Note = n;
  expectError(elsewhere, "TNoteDrawBot: No Position...");
  TLinkDrawBot link(s.Canvas.get());
  expectError(link, "TLinkDrawBot: Member not initialized...");
  TAggLinkDrawBot agg(s.Canvas.get());
  expectError(agg, "TLinkDrawBot: Member not initialized...");
  TSelDrawBot sel(s.Canvas.get());
  sel.Sheet = f.Sheet;
  expectError(sel, "TSelDrawBot: Members not initialized...");
  sel.BeginDrag({n}, 0, 0);
  sel.Sheet = nullptr;
  expectError(sel, "TSelDrawBot: Members not initialized...");
}

TEST(NoteDrawBot, LogoCellsOfTheGrid) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Not only bitmaps: every format Qt reads will do.
  const QString logo = WriteImage(dir, "logo.png", Qt::red);
  const struct {
    int k;
    QRect cell;
  } cases[] = {{0, QRect(1, 1, 32, 32)},   {1, QRect(34, 1, 32, 32)},  {2, QRect(67, 1, 32, 32)},
               {3, QRect(1, 34, 32, 32)},  {4, QRect(34, 34, 32, 32)}, {5, QRect(67, 34, 32, 32)},
               {6, QRect(1, 67, 32, 32)},  {7, QRect(34, 67, 32, 32)}, {8, QRect(67, 67, 32, 32)}};
  for (const auto& c : cases) {
    TSheetFixture f;
    TNoteItem* n = f.Note("Logo", 0, 0, 100, 100);
    n->SetLogoFile(logo.toStdString());
    n->SetLogoPos(c.k);
    EXPECT_EQ(PixelBox(DrawNote(f, n), Red), c.cell) << "cell " << c.k;
  }
  // Narrow boxes: the step truncates toward zero, (20 - 98) / 2 + 32 = -7.
  EXPECT_EQ(TNoteDrawBot::LogoRect(10, 10, 20, 20, 8), (TRect{10 - 14 + 1, 10 - 14 + 1, -3 + 32, -3 + 32}));
  EXPECT_EQ(TNoteDrawBot::LogoRect(0, 0, 101, 100, 2), (TRect{67, 1, 99, 33}));
}

TEST(NoteDrawBot, PictureFillsTheBoxAndIsDecodedOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString picture = WriteImage(dir, "picture.jpg", Qt::blue, 64, 48);
  TSheetFixture f;
  TNoteItem* n = f.Note("Pic", 20, 30, 100, 60);
  n->SetPictureFile(picture.toStdString());
  TImageCache cache;
  const QImage img = DrawNote(f, n, 400, 400, false, false, &cache);
  // Stretched into (x + 1, y + 1)-(x + W - 1, y + H - 1): inside the outline.
  QRect blue;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qBlue(img.pixel(x, y)) > 200 && qRed(img.pixel(x, y)) < 60)
        blue |= QRect(x, y, 1, 1);
  EXPECT_EQ(blue, QRect(21, 31, 98, 58));
  EXPECT_EQ(img.pixel(20, 50), Black);
  DrawNote(f, n, 400, 400, false, false, &cache);
  EXPECT_EQ(cache.Decodes(), 1) << "a repaint must not decode the file again";

  // A changed file is read again; a missing or unreadable one draws nothing.
  QImage other(10, 10, QImage::Format_RGB32);
  other.fill(Qt::green);
  ASSERT_TRUE(other.save(picture, "PNG")); // content sniffed, not the extension
  {
    QFile touched(picture);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  }
  const QImage changed = DrawNote(f, n, 400, 400, false, false, &cache);
  EXPECT_EQ(cache.Decodes(), 2);
  EXPECT_EQ(changed.pixel(60, 60), qRgb(0, 255, 0));

  TSheetFixture plain;
  TNoteItem* bare = plain.Note("Pic", 20, 30, 100, 60);
  const QImage expected = DrawNote(plain, bare);
  QFile junk(dir.filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an image at all");
  junk.close();
  for (const QString& path : {dir.filePath("missing.png"), junk.fileName()}) {
    n->SetPictureFile(path.toStdString());
    n->SetLogoFile(path.toStdString());
    EXPECT_EQ(DrawNote(f, n, 400, 400, false, false, &cache), expected) << path.toStdString();
  }
}

TEST(NoteDrawBot, MovedProjectFindsItsPicturesInTheProjectFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  WriteImage(dir, "moved.png", Qt::red);
  TSheetFixture f;
  TNoteItem* n = f.Note("Pic", 0, 0, 50, 50);
  n->SetPictureFile("C:\\Old Place\\moved.png");
  TPaintSurface s(100, 100);
  TNoteDrawBot bot(s.Canvas.get());
  bot.Sheet = f.Sheet;
  bot.Note = n;
  bot.DrawCaption = false;
  bot.ProjectFolder = dir.path();
  bot.Draw();
  EXPECT_EQ(PixelBox(s.Done(), Red), QRect(1, 1, 48, 48));
}

TEST(NoteDrawBot, AggregationNoteHasAShadowAndNoPictures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = WriteImage(dir, "p.png", Qt::red);
  TSheetFixture f;
  TSheetItem* inner = f.AddSheet("Inner");
  TNote rec;
  rec.Caption = "Inner";
  rec.NoteKind = 0;
  rec.AggSheet = inner;
  rec.Width = 100;
  rec.Height = 60;
  rec.Color = 0x00FFFFFF;
  rec.PictureFile = png.toStdString();
  rec.LogoFile = png.toStdString();
  TNoteItem* agg = f.Project.AddNote(rec);
  f.Place(agg, 20, 20);
  const QImage img = DrawNote(f, agg, 200, 200, true);
  EXPECT_EQ(PixelBox(img, Red), QRect());
  EXPECT_EQ(img.pixel(122, 60), Black); // shadow right of the box
  EXPECT_EQ(img.pixel(60, 82), Black);  // and below it
  EXPECT_EQ(img.pixel(22, 82), White);  // offset by 5: the corner below-left stays clear
  EXPECT_EQ(img.pixel(60, 70), White);  // box filled with its own colour over the shadow
  EXPECT_FALSE(InkBox(img, QRect(23, 23, 70, 15), White).isEmpty()) << "caption shown";
}

TEST(NoteDrawBot, CaptionCountsLinksAndWraps) {
  TSheetFixture f;
  TNoteItem* budget = f.Note("Budget", 0, 0);
  TNoteItem* other = f.Note("Other", 200, 0);
  f.Link(budget, other);
  f.Link(other, budget);
  f.Link(budget, other);
  EXPECT_EQ(TNoteDrawBot::CaptionText(budget), QStringLiteral("Budget <3>"));
  EXPECT_EQ(TNoteDrawBot::CaptionText(f.Note("Alone", 0, 300)), QStringLiteral("Alone <0>"));

  TPaintSurface probe(10, 10);
  const int lineHeight = probe.Canvas->TextHeight(QStringLiteral("x"));
  const struct {
    const char* caption;
    int w, h;
    int minLines, maxLines;
    bool overflowRight;
  } cases[] = {
      {"Short", 120, 60, 1, 1, false},
      {"Alpha beta gamma delta epsilon zeta eta theta", 90, 200, 3, 6, false},
      // One word wider than the box takes a line of its own; the link count follows below.
      {"Supercalifragilisticexpialidocious", 60, 100, 2, 2, true},
      {"Alpha beta gamma delta epsilon zeta eta theta", 90, 12, 1, 1, false}, // too low
      // Lines of the drawing font's height (12 pixels for Arial at 11): two fit in 30, three in 40.
      {"Alpha beta gamma delta epsilon zeta eta theta", 90, 30, 2, 2, false},
      {"Alpha beta gamma delta epsilon zeta eta theta", 90, 40, 3, 3, false},
      {"Alpha beta gamma delta", 8, 200, 0, 0, false}, // 8 wide: nothing at all
      {"Alpha beta gamma delta", 6, 200, 0, 0, false},
  };
  for (const auto& c : cases) {
    TSheetFixture g;
    TNoteItem* n = g.Note(c.caption, 10, 10, c.w, c.h);
    const QImage with = DrawNote(g, n, 600, 300, true);
    const QImage without = DrawNote(g, n, 600, 300, false);
    // The caption's own pixels, and the text lines they form.
    QImage diff(with.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixel(x, y) != without.pixel(x, y))
          diff.setPixel(x, y, qRgb(0, 0, 0));
    std::vector<std::pair<int, int>> lines;
    // Rows hidden under the box outline may split a line; a real gap is wider.
    for (int y = 0; y < diff.height(); ++y) {
      if (InkBox(diff, QRect(0, y, diff.width(), 1)).isEmpty())
        continue;
      if (lines.empty() || y - lines.back().second > 2)
        lines.push_back({y, y});
      lines.back().second = y;
    }
    const std::string what = std::string(c.caption) + " in " + std::to_string(c.w) + "x" +
                             std::to_string(c.h);
    const int count = static_cast<int>(lines.size());
    EXPECT_GE(count, c.minLines) << what;
    EXPECT_LE(count, c.maxLines) << what;
    const QRect ink = InkBox(diff);
    if (count == 0)
      continue;
    EXPECT_GE(ink.left(), 13) << what; // from x + 3
    EXPECT_GE(ink.top(), 13) << what;  // from y + 3
    if (c.overflowRight) {
      EXPECT_GT(ink.right(), 10 + c.w + 10) << what;
    } else {
      EXPECT_LT(ink.right(), 10 + c.w - 4) << what; // within the available width W - 8
    }
    // Lines sit one measured line height apart; none but the first lies below the box.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_NEAR(lines[i].first - lines[i - 1].first, lineHeight, 2) << what;
      EXPECT_LE(lines[i].second, 10 + 1 + c.h) << what;
    }
    if (c.h == 12) {
      EXPECT_GT(lines[0].second, 10 + c.h) << "the first line runs below a box too low for it";
    }
  }
}

TEST(NoteDrawBot, CaptionTerminatesWhereLinesHaveNoHeight) {
  TSheetFixture f;
  TNoteItem* n = f.Note("Alpha beta gamma", 0, 0, 6, 40);
  TPaintSurface s(50, 50, 10000); // at this zoom the measured line height rounds to 0
  TNoteDrawBot bot(s.Canvas.get());
  bot.Sheet = f.Sheet;
  bot.Note = n;
  bot.Draw(); // must return
  SUCCEED();
}

TEST(NoteDrawBot, SelectionMarks) {
  TSheetFixture f;
  TNoteItem* n = f.Note("", 20, 20, 100, 60);
  const QImage img = DrawNote(f, n, 200, 200, false, true);
  // Four filled 7 x 7 corner squares inside the box.
  for (const QPoint corner : {QPoint(20, 20), QPoint(113, 20), QPoint(20, 73), QPoint(113, 73)})
    for (int dy = 0; dy < 7; ++dy)
      for (int dx = 0; dx < 7; ++dx)
        ASSERT_EQ(img.pixel(corner + QPoint(dx, dy)), Black) << corner.x() << "," << corner.y();
  // The hatch: black diagonal lines from lower left to upper right, the note colour between.
  int hatch = 0, fill = 0;
  for (int y = 30; y < 70; ++y)
    for (int x = 30; x < 110; ++x) {
      if (img.pixel(x, y) == Black) {
        ++hatch;
        EXPECT_EQ(img.pixel(x + 1, y - 1), Black);
      } else if (img.pixel(x, y) == Yellow) {
        ++fill;
      }
    }
  EXPECT_GT(hatch, 200);
  EXPECT_GT(fill, hatch);
  // A dotted white outline: along the top edge, white and black pixels alternate.
  int whites = 0;
  for (int x = 30; x < 110; ++x)
    whites += img.pixel(x, 20) == White ? 1 : 0;
  EXPECT_GT(whites, 15);
  EXPECT_LT(whites, 65);
}

TEST(LinkDrawBot, EndMarkSitsWhereTheCurveLeavesTheFromBox) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 80, 50);
  TNoteItem* b = f.Note("B", 300, 0, 80, 50);
  TPaintSurface s(400, 100);
  TLinkDrawBot bot(s.Canvas.get());
  bot.SetLink(f.Link(a, b, 1, 0x0000FF), f.Sheet); // red line
  bot.DrawLabel = false;
  bot.Draw();
  const QImage& img = s.Done();
  // The line runs along y 25; the black circle (diameter 8) is centred on the box edge x 80.
  const QRect circle = PixelBox(img, Black);
  EXPECT_GE(circle.left(), 76);
  EXPECT_LE(circle.left(), 79);
  EXPECT_EQ(circle.width(), 8);
  EXPECT_EQ(circle.height(), 8);
  EXPECT_GE(circle.top(), 21);
  EXPECT_LE(circle.top(), 22);
  const QRect line = PixelBox(img, Red);
  EXPECT_LE(line.left(), 41);
  EXPECT_GE(line.right(), 338);
  EXPECT_LE(line.height(), 3);
}

TEST(LinkDrawBot, LabelOfALinkMadeOnAnotherSheetIsStarred) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 80, 50);
  TNoteItem* b = f.Note("B", 300, 0, 80, 50);
  TSheetItem* other = f.AddSheet("Other");
  QRect ink[2];
  for (int i = 0; i < 2; ++i) {
    TPaintSurface s(400, 100);
    TLinkDrawBot bot(s.Canvas.get());
    bot.SetLink(f.Link(a, b, 1, 0x00FFFFFF, i == 0 ? f.Sheet : other), f.Sheet); // white line
    bot.DrawEndMark = false;
    EXPECT_EQ(bot.LabelText(), i == 0 ? QStringLiteral("leads to") : QStringLiteral("* leads to"));
    bot.Draw();
    ink[i] = InkBox(s.Done());
  }
  // Both start at the same place (centred on the name alone); the star makes it longer.
  EXPECT_EQ(ink[0].left(), ink[1].left());
  EXPECT_GT(ink[1].width(), ink[0].width() + 4);
  // Centred on the middle of the curve (x 190, y 25).
  EXPECT_NEAR(ink[0].center().x(), 190, 4);
  EXPECT_NEAR(ink[0].center().y(), 25, 4);
}

// One bot draws links of several relation types in any order, its labels kept per relation:
// each link gets its own relation's name, as it is now, and a label's origin follows the zoom.
TEST(LinkDrawBot, LabelsFollowTheirRelationAsItIsNow) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 80, 50);
  TNoteItem* b = f.Note("B", 300, 0, 80, 50);
  TSheetItem* other = f.AddSheet("Other");
  TRelation r;
  r.Caption = "is part of";
  TRelationItem* second = f.Project.AddRelation(r);
  TLinkItem* first = f.Link(a, b);
  TLink l;
  l.Sheet = other;
  l.FromNote = b;
  l.ToNote = a;
  l.Relation = second;
  l.LineWidth = 1;
  TLinkItem* foreign = f.Project.AddLinkRecord(l);
  TPaintSurface s(400, 100);
  TLinkDrawBot bot(s.Canvas.get());
  const auto label = [&](TLinkItem* link) {
    bot.SetLink(link, f.Sheet);
    return bot.LabelText();
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(label(first), QStringLiteral("leads to"));
    EXPECT_EQ(label(foreign), QStringLiteral("* is part of"));
  }
  second->SetCaption("contains");
  EXPECT_EQ(label(first), QStringLiteral("leads to"));
  EXPECT_EQ(label(foreign), QStringLiteral("* contains"));
  // Centred on the name alone at each zoom and in each font of the surface.
  for (const int pixels : {11, 24, 11})
    for (const int zoom : {100, 50, 200, 100}) {
      QFont font = s.Painter->font();
      font.setPixelSize(pixels);
      s.Painter->setFont(font);
      s.Canvas->SetZoom(zoom);
      bot.SetLink(first, f.Sheet);
      const TVertex middle = bot.Spline->Evaluate(0.5f);
      const int w = s.Canvas->Scale(s.Canvas->TextWidth(QStringLiteral("leads to")));
      const int h = s.Canvas->Scale(s.Canvas->TextHeight(QStringLiteral("leads to")));
      EXPECT_EQ(bot.LabelOrigin(), QPoint(Nearest(middle.X - w / 2.0), Nearest(middle.Y - h / 2.0)))
          << pixels << " pixels, zoom " << zoom;
    }
}

TEST(LinkDrawBot, SelectedLinkShowsHandlesAndXorGhostErasesItself) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 0, 0, 100, 100);
  TNoteItem* b = f.Note("B", 200, 0, 100, 100);
  TLinkItem* link = f.Link(a, b, 0, 0x0000FF);
  link->SetCtrl2X(20);
  link->SetCtrl2Y(60);
  link->SetCtrl1X(-20);
  link->SetCtrl1Y(60);
  {
    TPaintSurface s(320, 200);
    TLinkDrawBot bot(s.Canvas.get());
    bot.SetLink(link, f.Sheet);
    bot.Selected = true;
    bot.DrawLabel = bot.DrawEndMark = false;
    bot.Draw();
    const QImage& img = s.Done();
    // Handle 1 on (70, 110), handle 0 on (230, 110): filled 8 x 8 squares.
    for (const int cx : {70, 230}) {
      for (int y = 106; y < 114; ++y)
        for (int x = cx - 4; x < cx + 4; ++x)
          ASSERT_EQ(img.pixel(x, y), Black) << x << "," << y;
      EXPECT_NE(img.pixel(cx - 5, 110), Black);
      EXPECT_NE(img.pixel(cx + 4, 110), Black);
      EXPECT_NE(img.pixel(cx, 114), Black);
      // Joined to its end (the box centre, 20 units aside and 60 up) by a line.
      const int mid = cx == 70 ? 60 : 240;
      EXPECT_TRUE(img.pixel(mid, 80) == Black || img.pixel(mid - 1, 80) == Black ||
                  img.pixel(mid + 1, 80) == Black);
    }
  }
  {
    TPaintSurface s(320, 200);
    s.Image.fill(QColor(20, 120, 200));
    const QImage before = s.Image.copy();
    TLinkDrawBot bot(s.Canvas.get());
    bot.SetLink(link, f.Sheet);
    bot.Xor = true;
    bot.DrawLabel = false;
    bot.DrawEndMark = false;
    bot.Draw();
    EXPECT_NE(s.Image, before);
    bot.Draw();
    EXPECT_EQ(s.Done(), before);
  }
}

TEST(SelDrawBot, FrameFollowsTheMouseAndErasesItself) {
  TSheetFixture f;
  TNoteItem* a = f.Note("A", 10, 20, 50, 30);
  TNoteItem* b = f.Note("B", 100, 60, 40, 40);
  TPaintSurface s(300, 300);
  s.Image.fill(QColor(200, 220, 240));
  const QImage before = s.Image.copy();
  TSelDrawBot bot(s.Canvas.get());
  bot.Sheet = f.Sheet;
  bot.BeginDrag({a, b}, 30, 40);
  EXPECT_EQ(bot.BoundsLeft, 10);
  EXPECT_EQ(bot.BoundsTop, 20);
  EXPECT_EQ(bot.BoundsWidth, 130);
  EXPECT_EQ(bot.BoundsHeight, 80);
  EXPECT_EQ(bot.GrabX, 20);
  EXPECT_EQ(bot.GrabY, 20);
  bot.ShowLast(); // the frame appears at the drag start
  QImage shown = s.Image.copy();
  EXPECT_EQ(InkBox(shown, {}, qRgb(200, 220, 240)), QRect(10, 20, 130, 80));
  bot.MouseX = 80;
  bot.MouseY = 90;
  bot.Draw(); // moves it
  EXPECT_EQ(InkBox(s.Image, {}, qRgb(200, 220, 240)), QRect(60, 70, 130, 80));
  EXPECT_EQ(bot.LastX, 80);
  bot.ShowLast(); // and takes it away
  EXPECT_EQ(s.Done(), before);
}

// A classic curve is the painter's polyline through the rounded samples; level, upright and
// diagonal runs of a thin line are drawn as single segments, which must meet exactly the
// pixels of the samples one by one, copied or XORed, at every zoom and offset.
TEST(LinkDrawBot, ClassicCurveMeetsThePixelsOfEverySample) {
  const struct {
    const char* name;
    QPoint from, to; // top-left corners of 60 x 40 boxes
    QPoint ctrl1, ctrl2;
  } cases[] = {
      {"level", {10, 100}, {300, 100}, {0, 0}, {0, 0}},
      {"upright", {100, 10}, {100, 300}, {0, 0}, {0, 0}},
      {"diagonal", {10, 10}, {300, 300}, {0, 0}, {0, 0}},
      {"shallow", {10, 100}, {320, 160}, {0, 0}, {0, 0}},
      {"bent", {10, 200}, {300, 40}, {80, -120}, {-60, 150}},
      {"looping", {150, 150}, {200, 170}, {-200, 160}, {220, -190}},
  };
  for (const auto& c : cases)
    for (const int zoom : {10, 20, 30, 45, 100, 130})
      for (const bool ghost : {false, true})
        for (const int cut : {0, 1, 2}) {
        SCOPED_TRACE(std::string(c.name) + " zoom " + std::to_string(zoom) + (ghost ? " xor" : "") +
                     (cut == 1 ? " cut top-left" : cut == 2 ? " cut bottom-right" : ""));
        TSheetFixture f(600, 600);
        TNoteItem* a = f.Note("A", c.from.x(), c.from.y(), 60, 40);
        TNoteItem* b = f.Note("B", c.to.x(), c.to.y(), 60, 40);
        TLinkItem* link = f.Link(a, b, 1, 0x0000FF);
        link->SetCtrl1X(c.ctrl1.x());
        link->SetCtrl1Y(c.ctrl1.y());
        link->SetCtrl2X(c.ctrl2.x());
        link->SetCtrl2Y(c.ctrl2.y());
        // Whole in the image, or with the image's edges across the middle of the curve (the
        // painter cuts a segment there by moving its end).
        const QPoint middle = (c.from + c.to + QPoint(60, 40)) * zoom / 200;
        const QPoint offset = cut == 0 ? QPoint(3 - zoom / 10, 7)
                              : cut == 1 ? QPoint(5, 3) - middle
                                         : QPoint(447, 443) - middle;
        const auto prepare = [&](TPaintSurface& s) {
          s.Canvas->OffsetX = offset.x();
          s.Canvas->OffsetY = offset.y();
          // Something under the line for an XOR pen to combine with.
          s.Painter->fillRect(QRect(0, 0, 200, 450), QColor(40, 120, 200));
        };
        TPaintSurface drawn(450, 450, zoom);
        prepare(drawn);
        TLinkDrawBot bot(drawn.Canvas.get());
        bot.SetLink(link, f.Sheet);
        if (ghost)
          bot.SetGhostMode();
        bot.DrawEndMark = bot.DrawLabel = false;
        // Copied twice: the second paint takes the points kept by the first (an XOR pen
        // would take its own line away again).
        const int times = ghost ? 1 : 2;
        for (int k = 0; k < times; ++k)
          bot.Draw();
        TPaintSurface expected(450, 450, zoom);
        prepare(expected);
        TVCanvas& e = *expected.Canvas;
        e.Pen->SetWidth(1);
        e.Pen->SetColor(ghost ? 0xFFFFFF : 0x0000FF);
        e.Pen->SetMode(ghost ? TPenMode::Xor : TPenMode::Copy);
        for (int k = 0; k < times; ++k)
          DrawSamplesOneByOne(e, bot);
        const QImage& got = drawn.Done();
        if (!ghost) {
          EXPECT_FALSE(PixelBox(got, Red).isEmpty());
        }
        ExpectSamePixels(got, expected.Done());
      }
}

// The same over many bent curves cut by the image's edges at small zoom, where most samples
// are a pixel apart and the painter's cut of a segment at the edge shows.
TEST(LinkDrawBot, ClassicCurvesCutByTheEdgeMeetThePixelsOfEverySample) {
  unsigned seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
  };
  TSheetFixture f(3000, 3000);
  std::vector<TLinkItem*> links;
  for (int i = 0; i < 60; ++i) {
    TNoteItem* a = f.Note("A", next(2400), next(2400), 60, 40);
    TNoteItem* b = f.Note("B", next(2400), next(2400), 60, 40);
    TLinkItem* link = f.Link(a, b, 1, 0x0000FF);
    link->SetCtrl1X(next(800) - 400);
    link->SetCtrl1Y(next(800) - 400);
    link->SetCtrl2X(next(800) - 400);
    link->SetCtrl2Y(next(800) - 400);
    links.push_back(link);
  }
  for (const int zoom : {10, 20, 30})
    for (const QPoint part : {QPoint(20, 25), QPoint(50, 33), QPoint(70, 50)})
      for (int shift = 0; shift < 24; shift += 2)
      for (const bool clipped : {false, true}) {
      const int span = 2460 * zoom / 100; // of the boxes on the zoomed sheet
      // Shifted a pixel at a time: where the painter cuts a segment decides its pixels.
      const QPoint offset(-span * part.x() / 100 + shift, -span * part.y() / 100 + shift * 2 / 3);
      SCOPED_TRACE("zoom " + std::to_string(zoom) + " offset " + std::to_string(offset.x()) + "," +
                   std::to_string(offset.y()) + (clipped ? " clipped" : ""));
      // A small image, so that many curves cross its edges; or a part of it, as the window
      // paints a sheet smaller than itself.
      TPaintSurface drawn(160, 120, zoom);
      TPaintSurface expected(160, 120, zoom);
      for (TPaintSurface* s : {&drawn, &expected}) {
        s->Canvas->OffsetX = offset.x();
        s->Canvas->OffsetY = offset.y();
        if (clipped)
          s->Painter->setClipRect(QRect(9, 7, 131, 97));
      }
      TLinkDrawBot bot(drawn.Canvas.get());
      TVCanvas& e = *expected.Canvas;
      e.Pen->SetWidth(1);
      e.Pen->SetColor(0x0000FF);
      for (TLinkItem* link : links) {
        bot.SetLink(link, f.Sheet);
        bot.DrawEndMark = bot.DrawLabel = false;
        bot.Draw();
        DrawSamplesOneByOne(e, bot);
      }
      const QImage& got = drawn.Done();
      EXPECT_FALSE(PixelBox(got, Red).isEmpty());
      ExpectSamePixels(got, expected.Done());
    }
}
