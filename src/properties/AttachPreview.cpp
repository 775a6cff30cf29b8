/*
 * Shows a file on one page of a stack: picture, PDF, plain text, rich text, or an information page
 * that also carries problems. ShowFile chooses by MIME type and, for pictures, by content. The
 * picture, PDF and text loaders return false with a reason in their last argument, which ShowFile
 * turns into a problem message. Page changes go through Switch, which records the kind and empties
 * the viewers not in use, so the kind passed to it must match the viewer that was filled.
 */
#include "AttachPreview.h"

#include "Rtf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

// ---------------------------------------------------------------- TPictureView

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PictureView"));
  setMinimumSize(16, 16);
}

void TPictureView::SetImage(const QImage& image) {
  FImage = image;
  update();
}

QRect TPictureView::ImageRect() const {
  if (FImage.isNull())
    return {};
  // Shrinks but never enlarges. In a 400 x 300 view an 800 x 400 picture becomes 400 x 200 at (0,
  // 50), while a 100 x 100 one keeps its size and sits at (150, 100).
  QSize size = FImage.size();
  if (size.width() > width() || size.height() > height())
    size.scale(this->size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TPictureView::paintEvent(QPaintEvent*) {
  if (FImage.isNull())
    return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(ImageRect(), FImage);
}

// ---------------------------------------------------------------- TAttachPreview

namespace {
QString FileSizeText(qint64 bytes) {
  const QLocale locale;
  // The traditional format counts in steps of 1024 but writes kB and MB. In an English locale 1536
  // gives "1.5 kB (1,536 bytes)"; below 1024 the text is already exact, so nothing is added.
  QString text = locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  if (bytes >= 1024)
    text += QStringLiteral(" (%1 bytes)").arg(locale.toString(bytes));
  return text;
}
} // namespace

TAttachPreview::TAttachPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AttachPreview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FPages = new QStackedWidget(this);
  layout->addWidget(FPages);

  FBlank = new QLabel(FPages);
  FBlank->setObjectName(QStringLiteral("PreviewBlank"));
  FPages->addWidget(FBlank);

  FPicture = new TPictureView(FPages);
  FPages->addWidget(FPicture);

  // The document belongs to the preview, not to the view: setDocument only points the view at it.
  FPdf = new QPdfDocument(this);
  FPdfView = new QPdfView(FPages);
  FPdfView->setObjectName(QStringLiteral("PdfView"));
  FPdfView->setDocument(FPdf);
  FPdfView->setPageMode(QPdfView::PageMode::MultiPage);
  FPdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
  FPages->addWidget(FPdfView);

  FText = new QPlainTextEdit(FPages);
  FText->setObjectName(QStringLiteral("TextView"));
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FPages->addWidget(FText);

  FRich = new QTextEdit(FPages);
  FRich->setObjectName(QStringLiteral("RichTextView"));
  FRich->setReadOnly(true);
  FPages->addWidget(FRich);

  FInfo = new QWidget(FPages);
  FInfo->setObjectName(QStringLiteral("InfoPage"));
  auto* info = new QHBoxLayout(FInfo);
  FInfoIcon = new QLabel(FInfo);
  FInfoIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  FInfoText = new QLabel(FInfo);
  FInfoText->setObjectName(QStringLiteral("InfoText"));
  FInfoText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  FInfoText->setWordWrap(true);
  FInfoText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // File names and error texts go in here, so anything in them that looks like HTML has to appear
  // as written.
  FInfoText->setTextFormat(Qt::PlainText);
  info->addWidget(FInfoIcon);
  info->addWidget(FInfoText, 1);
  FPages->addWidget(FInfo);
  // Must stay last, because Switch uses the picture, PDF and text viewers created above.
  Clear();
}

TAttachPreview::~TAttachPreview() = default;

QString TAttachPreview::InfoText() const {
  // The label keeps its old text while another page is showing, so the kind decides whether that
  // text still counts.
  return FKind == TKind::Info || FKind == TKind::Problem ? FInfoText->text() : QString();
}

void TAttachPreview::Switch(TKind kind, QWidget* page) {
  FKind = kind;
  // Let go of what the other pages hold: a big picture or document stays in memory otherwise.
  if (kind != TKind::Picture)
    FPicture->SetImage({});
  if (kind != TKind::Pdf && FPdf->status() != QPdfDocument::Status::Null)
    FPdf->close();
  if (kind != TKind::Text)
    FText->clear();
  if (kind != TKind::RichText)
    FRich->clear();
  FPages->setCurrentWidget(page);
}

void TAttachPreview::Clear() {
  FPath.clear();
  Switch(TKind::Empty, FBlank);
}

// Shares its page with ShowInfo, so both the icon and the text have to be replaced each time.
void TAttachPreview::ShowProblem(const QString& text) {
  FInfoIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  FInfoText->setText(text);
  Switch(TKind::Problem, FInfo);
}

void TAttachPreview::ShowFile(const QString& path) {
  // Kept even when the file turns out to be missing or unreadable; only a blank path is wiped
  // again, by Clear.
  FPath = path;
  if (path.trimmed().isEmpty()) {
    Clear();
    return;
  }
  const QFileInfo file(path);
  if (!file.exists()) {
    ShowProblem(QStringLiteral("The file does not exist:\n%1").arg(QDir::toNativeSeparators(path)));
    return;
  }
  if (file.isDir()) {
    ShowInfo(path);
    return;
  }
  if (!file.isReadable()) {
    ShowProblem(QStringLiteral("The file cannot be read (no permission):\n%1")
                    .arg(QDir::toNativeSeparators(path)));
    return;
  }
  static const QMimeDatabase mimes;
  const QMimeType mime = mimes.mimeTypeForFile(file);
  QString why;
  bool shown = false;
  // The order counts. RTF and SVG are also kinds of plain text in the MIME database, so their
  // tests must come before text/plain. An SVG for which Qt has no image reader falls through to
  // that test and shows its source.
  if (mime.inherits(QStringLiteral("application/pdf")))
    shown = ShowPdf(path, why);
  else if (mime.name().startsWith(QStringLiteral("image/")) && !QImageReader::imageFormat(path).isEmpty())
    shown = ShowPicture(path, why);
  else if (mime.inherits(QStringLiteral("text/rtf")) || mime.inherits(QStringLiteral("application/rtf")))
    shown = ShowText(path, true, why);
  else if (mime.inherits(QStringLiteral("text/plain")))
    shown = ShowText(path, false, why);
  else if (!QImageReader::imageFormat(path).isEmpty())
    shown = ShowPicture(path, why); // a picture whose name does not say so
  else {
    ShowInfo(path);
    return;
  }
  if (!shown)
    ShowProblem(QStringLiteral("%1 cannot be shown: %2").arg(QDir::toNativeSeparators(path), why));
}

bool TAttachPreview::ShowPicture(const QString& path, QString& why) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // The size is asked for before decoding, so a huge picture is scaled while it is read and not
  // held in full. One twice as wide as the limit and no taller than wide comes out at half its
  // width and height. Where the format cannot tell its size, the picture is read unscaled.
  if (size.isValid() && (size.width() > PictureLimit || size.height() > PictureLimit))
    reader.setScaledSize(size.scaled(PictureLimit, PictureLimit, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) {
    why = reader.errorString();
    return false;
  }
  FPicture->SetImage(image);
  Switch(TKind::Picture, FPicture);
  return true;
}

bool TAttachPreview::ShowPdf(const QString& path, QString& why) {
  // Drops the previous document first, so that nothing of it is left if the new one fails to load.
  if (FPdf->status() != QPdfDocument::Status::Null)
    FPdf->close();
  const QPdfDocument::Error error = FPdf->load(path);
  if (error != QPdfDocument::Error::None || FPdf->pageCount() <= 0) {
    switch (error) {
    case QPdfDocument::Error::IncorrectPassword:
      why = QStringLiteral("the document is protected by a password");
      break;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      why = QStringLiteral("the document's protection is not supported");
      break;
    // No error was reported, so only the page count can have led here.
    case QPdfDocument::Error::None:
      why = QStringLiteral("the document has no pages");
      break;
    default:
      why = QStringLiteral("it is not a readable PDF document");
      break;
    }
    // A document without pages did load and would otherwise stay open behind the problem page.
    FPdf->close();
    return false;
  }
  Switch(TKind::Pdf, FPdfView);
  return true;
}

bool TAttachPreview::ShowText(const QString& path, bool rich, QString& why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
    return false;
  }
  const qint64 total = file.size();
  // Without the rest of the document an RTF file shows nothing sensible, so it is read whole
  // unless it is too big to be a text a person reads here.
  rich = rich && total <= 16 * TextLimit;
  // An RTF file of more than 16 times TextLimit has lost its rich flag by now, so only its first
  // TextLimit bytes are read and its source is shown as plain text.
  const QByteArray bytes = file.read(rich ? total : TextLimit);
  // The content has the last word: a file typed as RTF that does not look like it goes on to the
  // plain text below.
  if (rich && rtf::LooksLikeRtf(bytes)) {
    QTextDocument* doc = FRich->document();
    rtf::Read(bytes, *doc);
    Switch(TKind::RichText, FRich);
    // The same editor serves one document after another, so the cursor is set to the start to show
    // the text from its top.
    FRich->moveCursor(QTextCursor::Start);
    return true;
  }
  // Still needed after the limited read above: a supposed RTF file was read whole and may hold up
  // to 16 times TextLimit.
  const QByteArray shown = bytes.left(TextLimit);
  QString text = rtf::DecodeText(shown);
  // The remainder is counted in bytes of the file, not in decoded characters.
  if (total > shown.size())
    text += QStringLiteral("\n\n[... %1 more not shown]").arg(FileSizeText(total - shown.size()));
  Switch(TKind::Text, FText);
  FText->setPlainText(text);
  return true;
}

// Serves folders and files that have no viewer here. It returns no failure, as it reads only the
// file's name, type, size and date for display.
void TAttachPreview::ShowInfo(const QString& path) {
  const QFileInfo file(path);
  static QFileIconProvider icons;
  FInfoIcon->setPixmap(icons.icon(file).pixmap(48, 48));
  static const QMimeDatabase mimes;
  const QLocale locale;
  QStringList lines;
  lines << file.fileName();
  // A folder gets no size line, since the size QFileInfo gives for it is not that of its contents.
  if (file.isDir()) {
    lines << QStringLiteral("Folder");
  } else {
    lines << mimes.mimeTypeForFile(file).comment();
    lines << QStringLiteral("Size: %1").arg(FileSizeText(file.size()));
  }
  lines << QStringLiteral("Modified: %1").arg(locale.toString(file.lastModified(), QLocale::LongFormat));
  lines << QDir::toNativeSeparators(file.absolutePath());
  FInfoText->setText(lines.join(QLatin1Char('\n')));
  Switch(TKind::Info, FInfo);
}
