// The shipped example project: it loads, resaves byte for byte, shows every feature of the
// program, and its sheets paint with their pictures (also from a folder named in UTF-8).
#include "Container.h"
#include "DrawBots.h"
#include "Items.h"
#include "Rtf.h"
#include "SheetView.h"
#include "VCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
const char* const kDataSuffixes[] = {"_Sht", "_Not", "_Rel", "_Pos", "_Att", "_Lnk"};

std::string Enc(const QString& s) {
  return QFile::encodeName(s).toStdString();
}
QString Dec(const std::string& s) {
  return QFile::decodeName(QByteArray::fromStdString(s));
}

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of the example in `folder`, as jexexample puts it in the documents folder.
QString CopyExample(const QString& folder) {
  EXPECT_TRUE(QDir().mkpath(folder));
  for (const QFileInfo& f : QDir(JEX_EXAMPLE_DIR).entryInfoList(QDir::Files))
    EXPECT_TRUE(QFile::copy(f.filePath(), folder + "/" + f.fileName()));
  return folder + "/Wendrel.jex";
}

struct TDocFacts {
  bool list = false, table = false, link = false, bold = false, italic = false;
};

TDocFacts Facts(const std::string& rtfText) {
  QTextDocument doc;
  rtf::Read(rtfText, doc);
  TDocFacts f;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    f.list |= b.textList() != nullptr;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat cf = it.fragment().charFormat();
      f.link |= cf.isAnchor() && cf.anchorHref().startsWith("https://");
      f.bold |= cf.fontWeight() >= QFont::Bold;
      f.italic |= cf.fontItalic();
    }
  }
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    f.table |= qobject_cast<QTextTable*>(frame) != nullptr;
  return f;
}
} // namespace

TEST(Example, LoadsAndResavesByteForByte) {
  QTemporaryDir dir;
  TContainer p;
  ASSERT_NO_THROW(p.LoadProject(Enc(QString(JEX_EXAMPLE_DIR) + "/Wendrel.jex")));
  EXPECT_FALSE(p.IsModified());
  const QString again = dir.filePath("Again.jex");
  ASSERT_NO_THROW(p.SaveProject(Enc(again)));
  for (const char* suffix : kDataSuffixes) {
    const QByteArray shipped = Contents(QString(JEX_EXAMPLE_DIR) + "/Wendrel" + suffix + ".dat");
    EXPECT_FALSE(shipped.isEmpty()) << suffix;
    EXPECT_EQ(Contents(dir.filePath(QString("Again") + suffix + ".dat")), shipped) << suffix;
  }
  // The header is the one the program writes.
  EXPECT_EQ(Contents(QString(JEX_EXAMPLE_DIR) + "/Wendrel.jex"),
            "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n");
}

TEST(Example, ShowsEveryFeature) {
  TContainer p;
  const QString folder = JEX_EXAMPLE_DIR;
  p.LoadProject(Enc(folder + "/Wendrel.jex"));

  EXPECT_GE(p.SheetCount(), 3);
  EXPECT_EQ(p.RelationCount(), 3);

  // Two aggregation notes, standing for two different sheets, placed and showing links.
  std::set<const TSheetItem*> standsFor;
  for (int i = 0; i < p.NoteCount(); ++i) {
    const TNoteItem* n = p.Note(i);
    if (!n->IsAggregation())
      continue;
    ASSERT_NE(n->AggSheet(), nullptr);
    standsFor.insert(n->AggSheet());
    EXPECT_EQ(n->Caption(), n->AggSheet()->Caption());
    EXPECT_EQ(n->Color(), n->AggSheet()->Color());
    bool shown = false;
    for (int s = 0; s < p.SheetCount(); ++s)
      if (n->IsPlacedOn(p.Sheet(s)))
        shown |= !p.AggregatedLinks(n, p.Sheet(s)).empty();
    EXPECT_TRUE(shown) << n->Caption() << " draws no aggregated link";
  }
  EXPECT_EQ(standsFor.size(), 2u);

  // Curved and straight links of all three relation types, in several colours and widths.
  std::set<int> styles, widths;
  std::set<TColor> colours;
  std::set<const TRelationItem*> relations;
  for (int i = 0; i < p.LinkCount(); ++i) {
    const TLinkItem* l = p.Link(i);
    styles.insert(l->LineStyle());
    widths.insert(l->LineWidth());
    colours.insert(l->LineColor());
    relations.insert(l->Relation());
  }
  EXPECT_EQ(styles, (std::set<int>{0, 1}));
  EXPECT_EQ(relations.size(), 3u);
  EXPECT_GE(colours.size(), 4u);
  EXPECT_GE(widths.size(), 3u);

  // Notes in colours, pictures and logos in different cells, all of them real pictures.
  std::set<TColor> noteColours;
  std::set<int> logoCells;
  int pictures = 0;
  for (int i = 0; i < p.NoteCount(); ++i) {
    const TNoteItem* n = p.Note(i);
    noteColours.insert(n->Color());
    if (!n->PictureFile().empty()) {
      ++pictures;
      EXPECT_FALSE(QImage(folder + "/" + Dec(n->PictureFile())).isNull()) << n->PictureFile();
    }
    if (!n->LogoFile().empty()) {
      logoCells.insert(n->LogoPos());
      EXPECT_FALSE(QImage(folder + "/" + Dec(n->LogoFile())).isNull()) << n->LogoFile();
    }
  }
  EXPECT_GE(noteColours.size(), 8u);
  EXPECT_GE(pictures, 2);
  EXPECT_GE(logoCells.size(), 3u);

  // Formatted texts with a list, a table and a link; sheet descriptions too.
  TDocFacts all;
  for (int i = 0; i < p.NoteCount(); ++i) {
    const TDocFacts f = Facts(p.Note(i)->Text());
    all.list |= f.list;
    all.table |= f.table;
    all.link |= f.link;
    all.bold |= f.bold;
    all.italic |= f.italic;
  }
  EXPECT_TRUE(all.list);
  EXPECT_TRUE(all.table);
  EXPECT_TRUE(all.link);
  EXPECT_TRUE(all.bold);
  EXPECT_TRUE(all.italic);
  for (int s = 0; s < p.SheetCount(); ++s)
    EXPECT_FALSE(rtf::PlainText(p.Sheet(s)->Description()).trimmed().isEmpty())
        << p.Sheet(s)->Caption();

  // Attachments of both kinds: a picture and a PDF made by us, and a web address.
  bool picture = false, pdf = false, web = false;
  for (int i = 0; i < p.AttachmentCount(); ++i) {
    const TAttachItem* a = p.Attachment(i);
    if (a->LocationKind() == 1) {
      web |= a->Location().rfind("https://", 0) == 0;
      continue;
    }
    const QString file = folder + "/" + Dec(a->Location());
    picture |= !QImage(file).isNull();
    pdf |= Contents(file).startsWith("%PDF-");
  }
  EXPECT_TRUE(picture);
  EXPECT_TRUE(pdf);
  EXPECT_TRUE(web);

  // Notes placed on two sheets or more, so the overlap window has something to list.
  int shared = 0;
  for (int i = 0; i < p.NoteCount(); ++i) {
    int on = 0;
    for (int s = 0; s < p.SheetCount(); ++s)
      on += p.Note(i)->IsPlacedOn(p.Sheet(s));
    shared += on >= 2;
  }
  EXPECT_GE(shared, 2);
}

// Each sheet painted as the sheet window paints it, from a folder whose name is UTF-8; the
// pictures show inside their notes. The images go to the test output for a look by eye.
TEST(Example, SheetsPaintWithTheirPicturesFromAUtf8Folder) {
  QTemporaryDir dir;
  const QString project = CopyExample(dir.filePath("Reisepläne"));
  TContainer p;
  p.LoadProject(Enc(project));
  const QByteArray out = qgetenv("JEX_TEST_OUTPUT");
  for (int s = 0; s < p.SheetCount(); ++s) {
    TSheetItem* sheet = p.Sheet(s);
    int right = 0, bottom = 0;
    for (int i = 0; i < p.NoteCount(); ++i)
      if (const TPosItem* pos = p.FindPosition(p.Note(i), sheet); pos && pos->IsPlaced()) {
        right = std::max(right, pos->X() + p.Note(i)->Width() + 40);
        bottom = std::max(bottom, pos->Y() + p.Note(i)->Height() + 40);
      }
    ASSERT_GT(right, 0) << sheet->Caption();
    QImage img(right, bottom, QImage::Format_RGB32);
    img.fill(
        QColor(sheet->Color() & 0xFF, (sheet->Color() >> 8) & 0xFF, (sheet->Color() >> 16) & 0xFF));
    {
      QPainter painter(&img);
      TVCanvas canvas(&painter);
      canvas.SetZoom(100);
      TSheetView view(&p, sheet, &canvas);
      view.Paint();
    }
    if (!out.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(out));
      img.save(QString::fromLocal8Bit(out) + QString("/example_sheet%1.png").arg(s));
    }
    // Inside each note with a picture, the picture's own colours (not the note's colour) fill
    // most of the box.
    for (int i = 0; i < p.NoteCount(); ++i) {
      const TNoteItem* n = p.Note(i);
      const TPosItem* pos = p.FindPosition(n, sheet);
      if (n->PictureFile().empty() || !pos || !pos->IsPlaced())
        continue;
      const QImage picture(QFileInfo(project).absolutePath() + "/" + Dec(n->PictureFile()));
      ASSERT_FALSE(picture.isNull());
      const QRgb noteColour =
          qRgb(n->Color() & 0xFF, (n->Color() >> 8) & 0xFF, (n->Color() >> 16) & 0xFF);
      // The picture is stretched over the box less its one-unit border; compare a column of
      // the painted box with the same column of the picture.
      const int x = n->Width() / 10;
      int pictureLike = 0, noteLike = 0;
      for (int y = 40; y < n->Height() - 10; ++y) {
        const QRgb px = img.pixel(pos->X() + x, pos->Y() + y);
        const QRgb want = picture.pixel((x - 1) * picture.width() / (n->Width() - 2),
                                        (y - 1) * picture.height() / (n->Height() - 2));
        pictureLike += qAbs(qRed(px) - qRed(want)) + qAbs(qGreen(px) - qGreen(want)) +
                           qAbs(qBlue(px) - qBlue(want)) <
                       40;
        noteLike += px == noteColour;
      }
      EXPECT_GT(pictureLike, (n->Height() - 50) / 2) << n->Caption();
      EXPECT_EQ(noteLike, 0) << n->Caption();
    }
  }
}
