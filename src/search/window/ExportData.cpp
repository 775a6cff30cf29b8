/*
 * Runs the export dialog, from choosing a folder and name to handing the job to the search window
 * it was opened for. btnImExClick() takes the steps in order: target window still there, folder
 * and name usable, project not open elsewhere, user agrees to replace files, then the export
 * itself. The files are written by TfrmSearch::ExportProject(); this dialog only decides whether
 * and where. The export button doubles as the success message, so its caption has to be put back
 * later.
 */
#include "ExportData.h"

#include "ExportProject.h"
#include "Container.h"
#include "HelpPages.h"
#include "ProjectLock.h"
#include "Prompter.h"
#include "SearchForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kExportCaption = QStringLiteral("&Export data !");
const QString kExportedCaption = QStringLiteral("Data exported!");

// Paths go to the model as bytes in the encoding Qt uses for file names, and PathFromModel()
// reverses that for display.
std::string PathToModel(const QString& s) { return QFile::encodeName(s).toStdString(); }
QString PathFromModel(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

// Never over a project that is open (here or in another running copy), and over the data files of
// another project header only when the user says so; `asked` tells that the question was put.
bool MayExportOver(const QString& header, bool& asked) {
  const QString name = QFileInfo(header).fileName();
  // The lock object is a temporary that ends with this test. Only HeldElsewhere stops the export;
  // every other result lets it go on.
  if (TProjectLock(header).TryLock() == TProjectLock::TResult::HeldElsewhere) {
    Prompter().Message(QStringLiteral("%1 is open in JEX, in this or another running copy: exporting there would "
                                      "replace its files while it is open.\nChoose another name or folder.")
                           .arg(name),
                       TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  QStringList others;
  for (const QString& other : HeadersSharingDataFiles(header)) others << QFileInfo(other).fileName();
  if (others.isEmpty()) return true;
  asked = true;
  const TDataFileNames files = TContainer::DataFileNames(QFile::encodeName(name).toStdString());
  // The four values go into one arg() call, which fills all markers in a single pass. With chained
  // calls, a file name containing "%2" would be taken for a marker.
  const QString text = QStringLiteral("The data files of %1 (%2, %3 and four more) are also those of %4 in this "
                                      "folder: exporting as %1 replaces what %4 holds.\n\nReplace them?")
                           .arg(name, PathFromModel(files.Sheets), PathFromModel(files.Notes),
                                others.join(QStringLiteral(", ")));
  // No is passed as the default answer, because a Yes gives up what another project holds.
  return Prompter().Message(text, TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No, QString(),
                            TPrompter::No) == TPrompter::Yes;
}
}  // namespace

TExpDataFrm::TExpDataFrm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExpDataFrm"));
  setWindowTitle(QStringLiteral("Export data"));
  // Non-modal, so the search window can be closed while this dialog is open; btnImExClick()
  // therefore tests FTarget before using it.
  setModal(false);
  resize(517, 258);

  auto* main = new QVBoxLayout(this);
  RadioGroup1 = new QGroupBox(QStringLiteral("Choose what data to export"), this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  auto* modes = new QVBoxLayout(RadioGroup1);
  rbNotAtt = new QRadioButton(QStringLiteral("&Notes and Attachments"), RadioGroup1);
  rbNotAtt->setObjectName(QStringLiteral("rbNotAtt"));
  rbNotAtt->setChecked(true);
  rbShNotLnkAtt = new QRadioButton(QStringLiteral("&Sheets, Notes, Links and Attachments"), RadioGroup1);
  rbShNotLnkAtt->setObjectName(QStringLiteral("rbShNotLnkAtt"));
  modes->addWidget(rbNotAtt);
  modes->addWidget(rbShNotLnkAtt);
  main->addWidget(RadioGroup1);

  GroupBox1 = new QGroupBox(QStringLiteral("Choose a path and filename :"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(GroupBox1);
  btnExDir = new QPushButton(QStringLiteral("&Path :"), GroupBox1);
  btnExDir->setObjectName(QStringLiteral("btnExDir"));
  mExDir = new QLineEdit(GroupBox1);
  mExDir->setObjectName(QStringLiteral("mExDir"));
  lblFilename = new QLabel(QStringLiteral("&Filename :"), GroupBox1);
  lblFilename->setObjectName(QStringLiteral("lblFilename"));
  edtExFn = new QLineEdit(GroupBox1);
  edtExFn->setObjectName(QStringLiteral("edtExFn"));
  lblFilename->setBuddy(edtExFn);
  grid->addWidget(btnExDir, 0, 0);
  grid->addWidget(mExDir, 0, 1);
  grid->addWidget(lblFilename, 1, 0);
  grid->addWidget(edtExFn, 1, 1);
  main->addWidget(GroupBox1);

  auto* buttons = new QHBoxLayout;
  btnImEx = new QPushButton(kExportCaption, this);
  btnImEx->setObjectName(QStringLiteral("btnImEx"));
  // A push button in a QDialog is auto-default unless told otherwise, and Enter in a text field
  // could then start an export.
  btnImEx->setAutoDefault(false);
  BitBtn2 = new QPushButton(QStringLiteral("&Help"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnImEx);
  buttons->addWidget(BitBtn2);
  main->addLayout(buttons);

  connect(btnExDir, &QPushButton::clicked, this, [this] { btnExDirClick(); });
  connect(btnImEx, &QPushButton::clicked, this, [this] { btnImExClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [] { OpenHelpPage(QStringLiteral("html/exportaproject.htm")); });
  // The button's loss of focus is seen through eventFilter(), which restores the caption.
  btnImEx->installEventFilter(this);
}

TExpDataFrm& TExpDataFrm::Instance(QWidget* parent) {
  // The QPointer turns null if the parent deletes the dialog, and the next call then makes a new
  // one. The parent argument matters only when a dialog is made.
  static QPointer<TExpDataFrm> dialog;
  if (!dialog) dialog = new TExpDataFrm(parent);
  return *dialog;
}

void TExpDataFrm::ShowFor(TfrmSearch* search) {
  // The one dialog serves whichever search window asked last.
  FTarget = search;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  show();
  raise();
  activateWindow();
}

// The two radio buttons share a parent and so exclude each other; testing one is enough.
QString TExpDataFrm::Mode() const {
  return rbShNotLnkAtt->isChecked() ? QStringLiteral("ExBig") : QStringLiteral("ExSmall");
}

void TExpDataFrm::btnExDirClick() {
  const QString folder = Prompter().Folder(QStringLiteral("Choose a folder"), mExDir->text());
  // An empty answer leaves the folder field as it was.
  if (!folder.isEmpty()) mExDir->setText(QDir::toNativeSeparators(folder));
}

bool TExpDataFrm::btnImExClick() {
  if (!FTarget) {
    Prompter().Message(QStringLiteral("The search window of these results has been closed."),
                       TPrompter::Kind::Information, TPrompter::Ok);
    return false;
  }
  const std::string folder = PathToModel(mExDir->text().trimmed());
  const std::string name = PathToModel(edtExFn->text().trimmed());
  const TExportTarget check = CheckExportTarget(folder, name);
  if (check == TExportTarget::Ok || check == TExportTarget::FilesExist) {
    bool asked = false;
    // Asked for Ok as well as FilesExist, since data files can be shared with another header even
    // when the target check finds nothing to replace.
    if (!MayExportOver(PathFromModel(ExportBase(folder, name) + ".jex"), asked)) return false;
    // `asked` is true when the user has just agreed to replace shared data files, which spares a
    // second question about the same export.
    if (check == TExportTarget::FilesExist && !asked &&
        Prompter().Message(PathFromModel(ExportTargetMessage(check, folder, name)), TPrompter::Kind::Confirmation,
                           TPrompter::Yes | TPrompter::No) != TPrompter::Yes)
      return false;
  } else {
    Prompter().Message(PathFromModel(ExportTargetMessage(check, folder, name)), TPrompter::Kind::Error, TPrompter::Ok);
    return false;
  }
  // Lets pending events run before the export blocks the window. One of them may delete the search
  // window, so FTarget is tested again on the next line.
  QApplication::processEvents();
  if (!FTarget || !FTarget->ExportProject(ExportModeOf(Mode().toStdString()), ExportBase(folder, name))) return false;
  // Stays until the button loses focus or the dialog closes.
  btnImEx->setText(kExportedCaption);
  return true;
}

void TExpDataFrm::RestoreExportCaption() { btnImEx->setText(kExportCaption); }

bool TExpDataFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == btnImEx && event->type() == QEvent::FocusOut)
    RestoreExportCaption();
  return QDialog::eventFilter(watched, event);
}

void TExpDataFrm::closeEvent(QCloseEvent* event) {
  RestoreExportCaption();
  QDialog::closeEvent(event);
}
