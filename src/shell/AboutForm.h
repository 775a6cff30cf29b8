#pragma once
// The About box: the maker's logo and web address, and an Ok button.
#include <QDialog>

class QLabel;
class QPushButton;

class Tfrm_about : public QDialog {
  Q_OBJECT
public:
  explicit Tfrm_about(QWidget* parent = nullptr);

  QLabel* lbWebsite = nullptr;
  QPushButton* btn_ok = nullptr;

  // Opens the maker's web site with the desktop's browser.
  void lbWebsiteClick();

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
