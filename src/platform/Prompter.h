#pragma once
// Every message, input, file, folder, colour and print dialog goes through one prompter, so that
// windows and tests share one path: the real one shows Qt dialogs, the test one answers
// from a script and records every text it was shown.
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;

class TPrompter {
public:
  enum class Kind { Error, Warning, Information, Confirmation };
  enum Button : int { NoButton = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
  using Buttons = int;

  struct FileRequest {
    QString Title;
    QString InitialDir;
    QString FileName;   // proposed name
    QString Filter;     // "JEX Projects (*.jex)|*.jex|All Files (*.*)|*.*" form
    QString DefaultExt; // without the dot
    bool OverwritePrompt = false;
    bool CreatePrompt = false;
    bool PathMustExist = false;
    bool FileMustExist = false;
    // Save dialogs: looks at the chosen name before the replace question; false (after saying
    // why) keeps the dialog open for another name. Empty: any name is taken.
    std::function<bool(const QString&)> Accept;
  };

  virtual ~TPrompter() = default;
  // A message box with exactly this text; returns the button chosen. `defaultButton` is the one
  // Enter presses (NoButton: the box's own choice); a question whose Yes does something risky
  // makes the safe answer the default.
  virtual Button Message(const QString& text, Kind kind, Buttons buttons, const QString& caption = {},
                         Button defaultButton = NoButton) = 0;
  // An input box; false when cancelled (value is then unchanged).
  virtual bool Input(const QString& title, const QString& prompt, QString& value) = 0;
  // File dialogs; empty when cancelled.
  virtual QString OpenFile(const FileRequest& request) = 0;
  virtual QString SaveFile(const FileRequest& request) = 0;
  virtual QString Folder(const QString& title, const QString& initialDir) = 0;
  // Colour dialog; false when cancelled.
  virtual bool Colour(QColor& colour) = 0;
  // The print dialog for the printer; false when cancelled.
  virtual bool Print(QPrinter& printer) = 0;
  // Whether a printer is set up (without one the print dialog can still print to a PDF file).
  virtual bool PrinterAvailable() = 0;
};

// The prompter the program uses: the Qt one unless a test has set its own.
TPrompter& Prompter();
// Replaces the prompter (not owned); nullptr restores the default.
void SetPrompter(TPrompter* prompter);
