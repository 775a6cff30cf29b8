/*
 * Puts the questions and messages around sheet export and import, and leaves the drawing and the
 * file formats to the functions it calls. A command first asks for a file or folder, and an empty
 * answer ends it quietly. The work then runs while a TBusy exists, and a std::exception from
 * writing or reading a file becomes an error message and a false or null result. The TBusy is made
 * after the last question and gone before a message is shown, so the wait cursor does not cover a
 * dialog. Picture export has one step more, the options, taken from AskOptions or else from the
 * form.
 */
#include "SheetExport.h"

#include "BusyWork.h"
#include "CanvasSheet.h"
#include "Container.h"
#include "InterchangeError.h"
#include "Items.h"
#include "Prompter.h"
#include "Rtf.h"
#include "SheetPicture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// A project with no directory starts the file dialogs in the user's home folder.
QString ProjectFolder(const TContainer& project) {
  const QString dir = rtf::Utf8ToQString(project.Directory());
  return dir.isEmpty() ? QDir::homePath() : dir;
}

// Drops the last seven characters, the length of ".canvas", so that "Plan.canvas" leaves "Plan"
// for another suffix to be added.
QString SafeName(const TSheetItem* sheet) { return CanvasFileNameFor(sheet).chopped(7); }

// A busy cursor for work that takes a moment on a large sheet.
// The wait cursor and the status bar's sign while the files are written or read.
struct TBusy : TBusyWork {
  TBusy() : TBusyWork(QStringLiteral("Working...")) {}
};

void ShowError(const QString& text) { Prompter().Message(text, TPrompter::Kind::Error, TPrompter::Ok); }
} // namespace

TSheetExportForm::TSheetExportForm(QWidget* parent, const QString& suffix, int zoom) : QDialog(parent) {
  setObjectName(QStringLiteral("SheetExportForm"));
  setWindowTitle(QStringLiteral("Export Sheet"));
  auto* form = new QFormLayout;
  SE_Zoom = new QSpinBox(this);
  SE_Zoom->setObjectName(QStringLiteral("SE_Zoom"));
  SE_Zoom->setRange(10, 1000);
  SE_Zoom->setSuffix(QStringLiteral(" %"));
  // A zoom outside the box's range starts at the nearer end: 5 becomes 10 and 2000 becomes 1000.
  SE_Zoom->setValue(std::clamp(zoom, 10, 1000));
  form->addRow(QStringLiteral("&Zoom:"), SE_Zoom);
  SE_Double = new QCheckBox(QStringLiteral("&Twice the pixels, for sharp screens"), this);
  SE_Double->setObjectName(QStringLiteral("SE_Double"));
  SE_WholeSheet = new QCheckBox(QStringLiteral("The &whole sheet, not only what is placed"), this);
  SE_WholeSheet->setObjectName(QStringLiteral("SE_WholeSheet"));
  SE_TileA4 = new QCheckBox(QStringLiteral("Over &A4 pages instead of one page"), this);
  SE_TileA4->setObjectName(QStringLiteral("SE_TileA4"));
  // The suffix must come without its dot and in lower case, since it is compared exactly. An svg
  // gets neither this box nor the A4 one.
  SE_Double->setVisible(suffix == QLatin1String("png"));
  SE_TileA4->setVisible(suffix == QLatin1String("pdf"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(SE_Double);
  layout->addWidget(SE_WholeSheet);
  layout->addWidget(SE_TileA4);
  layout->addWidget(buttons);
}

void TSheetExportForm::Apply(TSheetPictureOptions& options) const {
  options.Zoom = SE_Zoom->value();
  options.Double = SE_Double->isVisible() && SE_Double->isChecked();
  options.WholeSheet = SE_WholeSheet->isChecked();
  options.TileA4 = SE_TileA4->isVisible() && SE_TileA4->isChecked();
}

bool TSheetExporter::ExportSheet(QWidget* owner, TContainer& project, TSheetItem* sheet, int zoom) {
  // Without a sheet there is nothing to draw: the result is false with no message, just as for a
  // cancel.
  if (!sheet)
    return false;
  TPrompter::FileRequest request;
  request.Title = QStringLiteral("Export Sheet");
  request.InitialDir = ProjectFolder(project);
  request.FileName = SafeName(sheet) + QStringLiteral(".png");
  request.Filter = QStringLiteral("PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
  request.DefaultExt = QStringLiteral("png");
  request.OverwritePrompt = true;
  request.PathMustExist = true;
  QString file = Prompter().SaveFile(request);
  if (file.isEmpty())
    return false;
  // The prompter gives back only a name, not the filter that was picked, so the name decides the
  // type: "Plan.SVG" counts as svg. Any other ending is kept and gets ".png" after it, so
  // "plan.v2" becomes "plan.v2.png".
  QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") && suffix != QLatin1String("pdf")) {
    file += QStringLiteral(".png");
    suffix = QStringLiteral("png");
  }
  TSheetPictureOptions options;
  // The caller's zoom is the starting value. AskOptions receives it as it is, while the form
  // brings it into its own range of 10 to 1000.
  options.Zoom = zoom;
  if (AskOptions) {
    if (!AskOptions(owner, suffix, options))
      return false;
  } else {
    TSheetExportForm form(owner, suffix, zoom);
    if (form.exec() != QDialog::Accepted)
      return false;
    form.Apply(options);
  }
  try {
    TBusy busy;
    ExportSheetPicture(project, sheet, file, options);
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
  return true;
}

bool TSheetExporter::ExportCanvas(QWidget* owner, TContainer& project, TSheetItem* sheet) {
  (void)owner;
  // One handler serves both branches, the single file and the folder. When the folder export
  // throws, the count is not shown, and nothing here removes files that were already written.
  try {
    if (sheet) {
      TPrompter::FileRequest request;
      request.Title = QStringLiteral("Export to JSON Canvas");
      request.InitialDir = ProjectFolder(project);
      request.FileName = CanvasFileNameFor(sheet);
      request.Filter = QStringLiteral("JSON Canvas (*.canvas)|*.canvas|All Files (*.*)|*.*");
      request.DefaultExt = QStringLiteral("canvas");
      request.OverwritePrompt = true;
      request.PathMustExist = true;
      const QString file = Prompter().SaveFile(request);
      if (file.isEmpty())
        return false;
      TBusy busy;
      WriteCanvasFile(SheetToCanvas(project, sheet), file);
      return true;
    }
    const QString folder = Prompter().Folder(QStringLiteral("Export every sheet to JSON Canvas"), ProjectFolder(project));
    if (folder.isEmpty())
      return false;
    // Declared outside the block, because the count is needed after the TBusy has ended.
    int written = 0;
    {
      TBusy busy;
      written = ExportAllSheetsToCanvas(project, folder);
    }
    Prompter().Message(QStringLiteral("%1 canvas files written to %2.").arg(written).arg(QDir::toNativeSeparators(folder)),
                       TPrompter::Kind::Information, TPrompter::Ok);
    return true;
  } catch (const std::exception& e) {
    ShowError(QString::fromStdString(e.what()));
    return false;
  }
}

TSheetItem* TSheetExporter::ImportCanvas(QWidget* owner, TContainer& project) {
  (void)owner;
  TPrompter::FileRequest request;
  request.Title = QStringLiteral("Import JSON Canvas");
  request.InitialDir = ProjectFolder(project);
  request.Filter = QStringLiteral("JSON Canvas (*.canvas)|*.canvas|All Files (*.*)|*.*");
  request.DefaultExt = QStringLiteral("canvas");
  request.FileMustExist = true;
  const QString file = Prompter().OpenFile(request);
  if (file.isEmpty())
    return nullptr;
  TCanvasDocument doc;
  try {
    TBusy busy;
    doc = ReadCanvasFile(file);
  } catch (const std::exception& e) {
    // Nothing has been added: the whole file is checked before the first note is made.
    ShowError(QStringLiteral("%1 cannot be imported.\n%2").arg(QFileInfo(file).fileName(), QString::fromStdString(e.what())));
    return nullptr;
  }
  TCanvasImport result;
  {
    TBusy busy;
    // The leading :: picks the free function. Without it the name would find this member function,
    // which takes other arguments, and the call would not compile.
    result = ::ImportCanvas(project, doc, ImportedSheetCaption(project, file));
  }
  // A message here is a warning and not a refusal: the result's sheet is returned whether or not
  // there is one.
  if (!result.Message().isEmpty())
    Prompter().Message(result.Message(), TPrompter::Kind::Warning, TPrompter::Ok);
  return result.Sheet;
}
