#pragma once
// The main window's sheet export and import: a sheet as a PNG, SVG or PDF file, a sheet (or
// every sheet) as a JSON Canvas, and a JSON Canvas as a new sheet. Files are chosen and messages
// shown through the prompter; the picture options through a small dialog.
#include <QDialog>
#include <QObject>
#include <functional>

class QCheckBox;
class QSpinBox;
class TContainer;
class TSheetItem;
struct TSheetPictureOptions;

// Zoom, twice the pixels, whole sheet, A4 pages.
class TSheetExportForm : public QDialog {
  Q_OBJECT
public:
  TSheetExportForm(QWidget* parent, const QString& suffix, int zoom);
  QSpinBox* SE_Zoom = nullptr;
  QCheckBox* SE_Double = nullptr;
  QCheckBox* SE_WholeSheet = nullptr;
  QCheckBox* SE_TileA4 = nullptr;
  void Apply(TSheetPictureOptions& options) const;
};

class TSheetExporter : public QObject {
  Q_OBJECT
public:
  explicit TSheetExporter(QObject* parent = nullptr) : QObject(parent) {}

  // Fills the options for a file of the suffix; false when cancelled. Unset, the dialog is shown.
  std::function<bool(QWidget* owner, const QString& suffix, TSheetPictureOptions& options)> AskOptions;

  // Each returns false when cancelled or failed (the failure shown).
  bool ExportSheet(QWidget* owner, TContainer& project, TSheetItem* sheet, int zoom);
  // One sheet to a file, or without a sheet every sheet into a folder.
  bool ExportCanvas(QWidget* owner, TContainer& project, TSheetItem* sheet);
  // The new sheet, or nullptr when cancelled or refused (nothing is then added).
  TSheetItem* ImportCanvas(QWidget* owner, TContainer& project);
};
