#pragma once
// TAttachPreview: what an attached file holds, shown inside the attachment window. Pictures are
// scaled to fit, PDF documents are paged through, text files are shown as text (RTF as rich text);
// any other file shows its icon, size and date. A file that is missing or cannot be read shows why
// in the same place, so browsing attachments never raises a message box.
#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QStackedWidget;
class QTextEdit;

// Paints one picture scaled to fit, centred, never enlarged beyond its own size.
class TPictureView : public QWidget {
public:
  explicit TPictureView(QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  const QImage& Image() const { return FImage; }
  // Where the picture is drawn in the current size.
  QRect ImageRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FImage;
};

class TAttachPreview : public QWidget {
  Q_OBJECT
public:
  enum class TKind { Empty, Picture, Pdf, Text, RichText, Info, Problem };

  explicit TAttachPreview(QWidget* parent = nullptr);
  ~TAttachPreview() override;

  // Shows the file at `path` (a local path). Never throws and never shows a dialog.
  void ShowFile(const QString& path);
  // Shows nothing (no file, a web address).
  void Clear();

  TKind Kind() const { return FKind; }
  // The file shown; empty after Clear.
  const QString& Path() const { return FPath; }
  // The text of the information or problem page.
  QString InfoText() const;

  TPictureView* PictureView() const { return FPicture; }
  QPdfDocument* PdfDocument() const { return FPdf; }
  QPdfView* PdfView() const { return FPdfView; }
  QPlainTextEdit* TextView() const { return FText; }
  QTextEdit* RichTextView() const { return FRich; }

  // Text files longer than this show their beginning only.
  static constexpr qint64 TextLimit = 256 << 10;
  // Pictures are decoded at most this large on their longer side.
  static constexpr int PictureLimit = 2048;

private:
  bool ShowPicture(const QString& path, QString& why);
  bool ShowPdf(const QString& path, QString& why);
  bool ShowText(const QString& path, bool rich, QString& why);
  void ShowInfo(const QString& path);
  void ShowProblem(const QString& text);
  void Switch(TKind kind, QWidget* page);

  QStackedWidget* FPages = nullptr;
  QLabel* FBlank = nullptr;
  TPictureView* FPicture = nullptr;
  QPdfDocument* FPdf = nullptr;
  QPdfView* FPdfView = nullptr;
  QPlainTextEdit* FText = nullptr;
  QTextEdit* FRich = nullptr;
  QWidget* FInfo = nullptr;
  QLabel* FInfoIcon = nullptr;
  QLabel* FInfoText = nullptr;
  TKind FKind = TKind::Empty;
  QString FPath;
};
