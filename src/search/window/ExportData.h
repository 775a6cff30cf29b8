#pragma once
// TExpDataFrm: the "Export data" dialog. Collects the target folder, the base file name and what
// to export, checks the target before anything is written (and asks before replacing the files
// of an existing export) and has the search window that opened it write the files. One dialog
// lives for the whole session and keeps the last folder and mode.
#include <QDialog>
#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrmSearch;

class TExpDataFrm : public QDialog {
  Q_OBJECT
public:
  explicit TExpDataFrm(QWidget* parent = nullptr);

  // The session's dialog, made on first use.
  static TExpDataFrm& Instance(QWidget* parent);
  // Shows the dialog (non-modal) for a search window's results.
  void ShowFor(TfrmSearch* search);
  TfrmSearch* Target() const { return FTarget; }

  // "ExSmall" or "ExBig".
  QString Mode() const;
  void btnExDirClick();
  // Returns whether the files were written.
  bool btnImExClick();

  QGroupBox* RadioGroup1;
  QRadioButton* rbNotAtt;
  QRadioButton* rbShNotLnkAtt;
  QGroupBox* GroupBox1;
  QPushButton* btnExDir;
  QLineEdit* mExDir;
  QLabel* lblFilename;
  QLineEdit* edtExFn;
  QPushButton* btnImEx;
  QPushButton* BitBtn2;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void RestoreExportCaption();
  QPointer<TfrmSearch> FTarget;
};
