#pragma once
// The main window's mind-map, OPML and web-page commands: the whole project as a mind map or an
// outline, a mind map or an outline as a new sheet, and the project as web pages in a folder
// (an earlier export there replaced only after a question, a folder of other files never).
// Files are chosen and messages shown through the prompter.
#include <QObject>
#include <QString>

class QWidget;
class TContainer;
class TSheetItem;

class TOutlineExporter : public QObject {
  Q_OBJECT
public:
  explicit TOutlineExporter(QObject* parent = nullptr) : QObject(parent) {}

  // format: "mm" (mind map), "opml" (outline) or "web" (web pages). False when cancelled or
  // failed (the failure shown).
  bool Export(QWidget* owner, TContainer& project, const QString& format);
  // format "mm" or "opml". The new sheet, or nullptr when cancelled or refused (nothing added).
  TSheetItem* Import(QWidget* owner, TContainer& project, const QString& format);

private:
  bool ExportWeb(TContainer& project);
};
