#pragma once
#include "Prompter.h"

class QWidget;

// Shows real Qt dialogs with exactly the given texts and buttons.
class TQtPrompter : public TPrompter {
public:
  Button Message(const QString& text, Kind kind, Buttons buttons, const QString& caption = {},
                 Button defaultButton = NoButton) override;
  bool Input(const QString& title, const QString& prompt, QString& value) override;
  QString OpenFile(const FileRequest& request) override;
  QString SaveFile(const FileRequest& request) override;
  QString Folder(const QString& title, const QString& initialDir) override;
  bool Colour(QColor& colour) override;
  bool Print(QPrinter& printer) override;
  bool PrinterAvailable() override;

  // A message as the box shows it: the texts' CR and CR LF line breaks as line breaks here.
  static QString MessageText(const QString& text);
  // "Name (*.x)|*.x|All Files (*.*)|*.*" to Qt's ";;"-separated filter list.
  static QString QtFilter(const QString& filter);
};
