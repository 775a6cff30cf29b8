/*
 * Describes a QTextDocument as plain text, so that tests can compare two documents as strings.
 * Dump starts at the root frame; Frame passes through child frames and table cells, Block writes a
 * paragraph with its pictures and pieces of text, and Run adds the format of each piece. They all
 * append to one string, so the output follows the order of the document. Lists are numbered as
 * they are met, which is why a single TDumper must serve the whole document.
 */
#include "DocDump.h"

#include "Rtf.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace {

struct TDumper {
  const QTextDocument& doc;
  // The lists met so far. The index in here stands for the list in the output, because an address
  // would differ from run to run.
  QList<QTextList*> lists;
  QString out;

  QString Color(const QBrush& b) { return b.style() == Qt::NoBrush ? QStringLiteral("-") : b.color().name(); }

  // Writes the values in effect: a family or size that the format leaves unset is taken from the
  // document's default font. Text that names the default font and text that names none therefore
  // come out alike.
  void Run(const QTextCharFormat& f) {
    QString family = f.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
      family = doc.defaultFont().family();
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF();
    out += QStringLiteral("|%1 %2%3%4 u%5%6%7 v%8 fg%9 bg%10")
               .arg(family)
               .arg(size)
               .arg(f.fontWeight() >= QFont::DemiBold ? " b" : "")
               .arg(f.fontItalic() ? " i" : "")
               .arg(f.underlineStyle())
               .arg(f.fontStrikeOut() ? " s" : "")
               .arg(f.fontCapitalization() == QFont::AllUppercase ? " caps" : "")
               .arg(f.verticalAlignment())
               .arg(Color(f.foreground()))
               .arg(Color(f.background()));
    if (f.isAnchor())
      out += QStringLiteral(" href=") + f.anchorHref();
    if (f.boolProperty(rtf::HiddenProperty))
      out += QStringLiteral(" hidden");
  }

  void Block(const QTextBlock& block) {
    const QTextBlockFormat bf = block.blockFormat();
    out += QStringLiteral("\nP a%1 l%2 r%3 fi%4 t%5 b%6")
               .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
               .arg(bf.leftMargin())
               .arg(bf.rightMargin())
               .arg(bf.textIndent())
               .arg(bf.topMargin())
               .arg(bf.bottomMargin());
    if (QTextList* l = block.textList()) {
      if (!lists.contains(l))
        lists.append(l);
      out += QStringLiteral(" list%1 s%2 n%3").arg(lists.indexOf(l)).arg(l->format().style()).arg(l->format().indent());
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      const QTextCharFormat f = frag.charFormat();
      if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        const QByteArray raw = img.property(rtf::RawGroupProperty).toByteArray();
        // A picture kept as its RTF group is compared by those bytes. Without one, the pixels are
        // brought to a common format first, so a PNG file and a QImage with the same picture get
        // the same hash.
        QByteArray data = raw;
        if (raw.isEmpty()) {
          // the picture as seen: its pixels, however the resource holds them
          const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(img.name()));
          QImage pixels = res.userType() == QMetaType::QImage ? res.value<QImage>() : QImage::fromData(res.toByteArray());
          pixels = pixels.convertToFormat(QImage::Format_ARGB32);
          data = QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
        }
        // Equal pictures side by side share one fragment, so the length is needed to tell two from
        // one.
        out += QStringLiteral("\n  [img%1 %2x%3 %4 '%5']")
                   .arg(frag.length())
                   .arg(img.width())
                   .arg(img.height())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().left(8)))
                   .arg(img.stringProperty(rtf::RawTextProperty));
        continue;
      }
      out += QStringLiteral("\n  '") + frag.text() + u'\'';
      Run(f);
    }
  }

  void Frame(QTextFrame* frame) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
      if (QTextFrame* child = it.currentFrame()) {
        if (auto* t = qobject_cast<QTextTable*>(child)) {
          const QTextTableFormat tf = t->format();
          out += QStringLiteral("\nTABLE %1x%2 border%3 pad%4 w").arg(t->rows()).arg(t->columns()).arg(tf.border() > 0).arg(tf.cellPadding());
          for (const QTextLength& l : tf.columnWidthConstraints())
            out += QStringLiteral(" %1").arg(l.rawValue());
          for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
              const QTextTableCell cell = t->cellAt(r, c);
              // cellAt gives the same merged cell for every place it covers. A cell at 0,1 that
              // spans two columns comes back for 0,2 as well, with column 1, and is skipped there.
              if (cell.row() != r || cell.column() != c)
                continue;
              out += QStringLiteral("\nCELL %1,%2 span%3x%4 bg%5").arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan()).arg(Color(cell.format().background()));
              for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                if (!ci.currentFrame())
                  Block(ci.currentBlock());
            }
          out += QStringLiteral("\nEND TABLE");
        } else {
          Frame(child);
        }
      } else {
        Block(it.currentBlock());
      }
    }
  }
};

}  // namespace

QString Dump(const QTextDocument& doc) {
  TDumper d{doc, {}, {}};
  d.Frame(doc.rootFrame());
  return d.out;
}

// An unreadable file gives an empty array, the same as an empty file, so a test should check for
// that first.
QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(JEX_FIXTURES "/rtf/") + QString::fromLatin1(name));
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

// A cursor reports the format of the character before it, so it is set one past the start of the
// match to read its first character. Text that is not found gives a default format, which looks
// like plain text.
QTextCharFormat FormatAt(const QTextDocument& doc, const QString& text) {
  const QTextCursor c = doc.find(text);
  if (c.isNull())
    return {};
  QTextCursor at(c);
  at.setPosition(c.selectionStart() + 1);
  return at.charFormat();
}
