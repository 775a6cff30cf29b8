#pragma once
// TJexToExcl: the spreadsheet export of the main window. Asks where to write the open project's
// workbook (NAME.xlsx beside the project proposed), writes it, opens it with the desktop's
// spreadsheet program and says where it was written.
#include <QObject>
#include <QString>

class TContainer;
class TJEXMain;

class TJexToExcl : public QObject {
  Q_OBJECT
public:
  explicit TJexToExcl(TJEXMain& main);
  // Exports the main window's project under its caption.
  void Button1Click();
  // False when cancelled or failed (said so); true once written, opened or not.
  bool Export(TContainer& project, const QString& caption);
  // The project file's folder and name with ".xlsx" in place of its extension.
  static QString WorkbookFileName(const QString& projectFile);

private:
  QString ChooseTarget(const QString& projectFile);
  TJEXMain& Main;
};
