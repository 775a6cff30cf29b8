#pragma once
// A prompter for tests: answers from queues and records every text shown.
#include "Prompter.h"

#include <QList>
#include <deque>
#include <optional>

class TTestPrompter : public TPrompter {
public:
  struct Shown {
    QString Text;
    Kind MessageKind;
    Buttons MessageButtons;
    QString Caption;
    Button DefaultButton; // NoButton when the caller left it to the box
  };

  // Answers used in order; when a queue is empty the first offered button (or cancel) is taken.
  std::deque<Button> Answers;
  std::deque<std::optional<QString>> InputAnswers; // nullopt = cancel
  std::deque<QString> FileAnswers;                 // empty = cancel
  std::deque<std::optional<QColor>> ColourAnswers;
  // The print dialog prints to these PDF files, in order; an empty name (or none left) cancels.
  std::deque<QString> PrintAnswers;
  bool Printers = true; // whether a printer is set up

  QList<Shown> Messages;
  QStringList Inputs; // "title|prompt|proposed"
  QList<FileRequest> FileRequests;
  int PrintDialogs = 0;

  Button Message(const QString& text, Kind kind, Buttons buttons, const QString& caption = {},
                 Button defaultButton = NoButton) override;
  bool Input(const QString& title, const QString& prompt, QString& value) override;
  QString OpenFile(const FileRequest& request) override;
  QString SaveFile(const FileRequest& request) override;
  QString Folder(const QString& title, const QString& initialDir) override;
  bool Colour(QColor& colour) override;
  bool Print(QPrinter& printer) override;
  bool PrinterAvailable() override { return Printers; }

  QStringList MessageTexts() const;
};

// Installs a test prompter for the lifetime of the object.
class TScopedTestPrompter : public TTestPrompter {
public:
  TScopedTestPrompter() { SetPrompter(this); }
  ~TScopedTestPrompter() override { SetPrompter(nullptr); }
};
