/*
 * Shows the prompter's dialogs with Qt widgets and holds the pointer that decides which prompter
 * callers get. Requests come in a neutral form, with bit flags for buttons and a bar-separated
 * filter, and are translated to Qt's form and the answers back again. The dialogs block until the
 * user answers. Cancelling a file, input or colour dialog gives an empty name or false and leaves
 * the caller's value alone.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
TQtPrompter gQtPrompter;
TPrompter* gPrompter = nullptr;

// Null while no window of the program is active; the dialog then opens without a parent.
QWidget* Parent() { return QApplication::activeWindow(); }
} // namespace

TPrompter& Prompter() { return gPrompter ? *gPrompter : gQtPrompter; }
// Only the pointer is kept, so a caller must pass nullptr before its prompter is destroyed.
void SetPrompter(TPrompter* prompter) { gPrompter = prompter; }

TPrompter::Button TQtPrompter::Message(const QString& text, Kind kind, Buttons buttons,
                                       const QString& caption, Button defaultButton) {
  QMessageBox box(Parent());
  QMessageBox::Icon icon = QMessageBox::Information;
  QString title = caption;
  switch (kind) {
  case Kind::Error:
    icon = QMessageBox::Critical;
    if (title.isEmpty()) title = QStringLiteral("Error");
    break;
  case Kind::Warning:
    icon = QMessageBox::Warning;
    if (title.isEmpty()) title = QStringLiteral("Warning");
    break;
  case Kind::Information:
    icon = QMessageBox::Information;
    if (title.isEmpty()) title = QStringLiteral("Information");
    break;
  case Kind::Confirmation:
    icon = QMessageBox::Question;
    if (title.isEmpty()) title = QStringLiteral("Confirm");
    break;
  }
  // Whatever its kind, a box that asks Yes or No is a question and looks like one.
  if ((buttons & Yes) && (buttons & No)) {
    icon = QMessageBox::Question;
    // A given caption is kept. Without one, a Warning with Yes | No has its title changed from
    // Warning to Confirm.
    if (caption.isEmpty())
      title = QStringLiteral("Confirm");
  }
  box.setIcon(icon);
  box.setWindowTitle(title);
  // Always plain text: a file name with "<" in it must not turn the message into markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  QMessageBox::StandardButtons sb;
  if (buttons & Yes) sb |= QMessageBox::Yes;
  if (buttons & No) sb |= QMessageBox::No;
  if (buttons & Ok) sb |= QMessageBox::Ok;
  if (buttons & Cancel) sb |= QMessageBox::Cancel;
  // With none of the known flags set, the box still needs a button to close it.
  if (!sb) sb = QMessageBox::Ok;
  box.setStandardButtons(sb);
  const QMessageBox::StandardButton chosen = defaultButton == Yes      ? QMessageBox::Yes
                                             : defaultButton == No     ? QMessageBox::No
                                             : defaultButton == Ok     ? QMessageBox::Ok
                                             : defaultButton == Cancel ? QMessageBox::Cancel
                                                                       : QMessageBox::NoButton;
  // A default that is not among the shown buttons is ignored, which leaves the choice to Qt.
  if (chosen != QMessageBox::NoButton && (sb & chosen))
    box.setDefaultButton(chosen);
  switch (box.exec()) {
  case QMessageBox::Yes: return Yes;
  case QMessageBox::No: return No;
  case QMessageBox::Cancel: return Cancel;
  // Ok lands here, as does any result not listed above; that one counts as Cancel only in a box
  // that has Cancel but no Ok.
  default: return (buttons & Cancel) && !(buttons & Ok) ? Cancel : Ok;
  }
}

QString TQtPrompter::MessageText(const QString& text) {
  QString out = text;
  // Pairs go first, or each would turn into two line breaks: "a\r\nb\rc" becomes "a\nb\nc".
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

bool TQtPrompter::Input(const QString& title, const QString& prompt, QString& value) {
  bool ok = false;
  QString v = QInputDialog::getText(Parent(), title, prompt, QLineEdit::Normal, value, &ok);
  if (ok) value = v;
  return ok;
}

// Takes name and pattern parts in pairs and drops a last part without a partner.
// "Images|*.png;*.bmp" becomes "Images (*.png *.bmp)", and "All Files (*.*)|*.*" becomes "All
// Files (*)".
QString TQtPrompter::QtFilter(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    // "*.*" hides every name without a dot here; "*" is what it means.
    QStringList globs = patterns.split(' ', Qt::SkipEmptyParts);
    for (QString& g : globs)
      if (g == QStringLiteral("*.*"))
        g = QStringLiteral("*");
    patterns = globs.join(' ');
    name.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    // Qt reads the patterns from the parentheses, so a name that already has one must carry its
    // patterns there.
    out << (name.contains('(') ? name : name + " (" + patterns + ")");
  }
  return out.join(";;");
}

// With "jex", "plan" becomes "plan.jex", while "plan.v2" already has a suffix and stays. An empty
// name, meaning cancelled, stays empty.
static QString WithDefaultExt(QString f, const QString& ext) {
  if (!f.isEmpty() && !ext.isEmpty() && QFileInfo(f).suffix().isEmpty()) f += '.' + ext;
  return f;
}

QString TQtPrompter::OpenFile(const FileRequest& r) {
  QString start = r.InitialDir;
  if (!r.FileName.isEmpty()) start = QDir(start).filePath(r.FileName);
  QString f = QFileDialog::getOpenFileName(Parent(), r.Title.isEmpty() ? QStringLiteral("Open") : r.Title,
                                           start, QtFilter(r.Filter));
  return WithDefaultExt(f, r.DefaultExt);
}

QString TQtPrompter::SaveFile(const FileRequest& r) {
  const QString title = r.Title.isEmpty() ? QStringLiteral("Save As") : r.Title;
  QFileDialog dialog(Parent(), title, r.InitialDir, QtFilter(r.Filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog adds the extension to a typed name before anything looks for the file.
  dialog.setDefaultSuffix(r.DefaultExt);
  if (!r.FileName.isEmpty())
    dialog.selectFile(r.FileName);
  // The replace question is asked here, on the final name, so that it comes whichever dialog
  // (ours or the desktop's) took the name and whether or not the extension was typed.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // The same dialog object is shown again after a refusal by Accept or any answer but Yes to the
  // replace question. Only cancelling, an empty name or an agreed name ends the loop.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted)
      return {};
    const QString f = WithDefaultExt(dialog.selectedFiles().value(0), r.DefaultExt);
    if (f.isEmpty())
      return {};
    if (r.Accept && !r.Accept(f))
      continue;
    if (!r.OverwritePrompt || !QFileInfo::exists(f))
      return f;
    if (Message(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(f).fileName()),
                Kind::Warning, Yes | No, title) == Yes)
      return f;
  }
}

QString TQtPrompter::Folder(const QString& title, const QString& initialDir) {
  return QFileDialog::getExistingDirectory(Parent(), title, initialDir);
}

bool TQtPrompter::Colour(QColor& colour) {
  QColor c = QColorDialog::getColor(colour, Parent());
  // Qt reports a cancelled colour dialog as an invalid colour, which must not overwrite the
  // caller's.
  if (!c.isValid()) return false;
  colour = c;
  return true;
}

// Nothing is printed here; the dialog puts the user's choices into the caller's printer.
bool TQtPrompter::Print(QPrinter& printer) {
  QPrintDialog dialog(&printer, Parent());
  return dialog.exec() == QDialog::Accepted;
}

bool TQtPrompter::PrinterAvailable() { return !QPrinterInfo::availablePrinters().isEmpty(); }
