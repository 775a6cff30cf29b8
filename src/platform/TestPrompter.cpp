/*
 * Plays the user's part by taking prepared answers from the front of queues, and keeps a record of
 * what was asked, colour requests excepted. An empty queue means cancel, save for messages, which
 * fall back to an offered button. Open, save and folder requests share one queue and one record,
 * so their answers must be queued in the order they are asked for.
 */
#include "TestPrompter.h"

#include <QFileInfo>
#include <QPrinter>

TPrompter::Button TTestPrompter::Message(const QString& text, Kind kind, Buttons buttons,
                                         const QString& caption, Button defaultButton) {
  Messages.append({text, kind, buttons, caption, defaultButton});
  if (!Answers.empty()) {
    Button b = Answers.front();
    Answers.pop_front();
    return b;
  }
  // The order of this list decides, not defaultButton: with Yes and No offered and nothing queued,
  // the result is Yes even if No is the default.
  for (Button b : {Ok, Yes, No, Cancel})
    if (buttons & b)
      return b;
  return Ok;
}

bool TTestPrompter::Input(const QString& title, const QString& prompt, QString& value) {
  Inputs.append(title + "|" + prompt + "|" + value);
  if (InputAnswers.empty())
    return false;
  auto a = InputAnswers.front();
  InputAnswers.pop_front();
  if (!a)
    return false;
  value = *a;
  return true;
}

QString TTestPrompter::OpenFile(const FileRequest& request) {
  FileRequests.append(request);
  if (FileAnswers.empty())
    return {};
  QString f = FileAnswers.front();
  FileAnswers.pop_front();
  return f;
}

QString TTestPrompter::SaveFile(const FileRequest& request) {
  FileRequest shown = request;
  // Each refused name uses up one queued answer and adds one record. The loop ends at the latest
  // when the queue is empty, since OpenFile then returns an empty name.
  for (;;) {
    const QString f = OpenFile(shown);
    if (f.isEmpty() || !request.Accept || request.Accept(f))
      return f;
    // As the real dialog does: it stays open with the refused name in it.
    shown.InitialDir = QFileInfo(f).absolutePath();
    shown.FileName = QFileInfo(f).fileName();
  }
}

QString TTestPrompter::Folder(const QString& title, const QString& initialDir) {
  FileRequest r;
  r.Title = title;
  r.InitialDir = initialDir;
  return OpenFile(r);
}

bool TTestPrompter::Colour(QColor& colour) {
  if (ColourAnswers.empty())
    return false;
  auto a = ColourAnswers.front();
  ColourAnswers.pop_front();
  if (!a)
    return false;
  colour = *a;
  return true;
}

QStringList TTestPrompter::MessageTexts() const {
  QStringList out;
  for (const auto& m : Messages)
    out << m.Text;
  return out;
}

bool TTestPrompter::Print(QPrinter& printer) {
  ++PrintDialogs;
  if (PrintAnswers.empty())
    return false;
  const QString file = PrintAnswers.front();
  PrintAnswers.pop_front();
  if (file.isEmpty())
    return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  return true;
}
