// The colour samples of the property, link and search windows stay readable in a dark theme: their
// frame stands out from the window, and the search panel's hatch shows on any colour.
#include "ColorPanel.h"
#include "Container.h"
#include "Items.h"
#include "LinkForms.h"
#include "NoteProp.h"
#include "SheetProp.h"
#include "ShellTestSupport.h"
#include "Theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace {

// Undoes the sRGB gamma of each channel and weighs the three by how bright the eye sees them. The
// result runs from 0 for black to 1 for white; alpha plays no part.
double Luminance(QColor c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    // Dark values lie on the straight part of the sRGB curve, the others on the power curve. 0x2D,
    // for example, is 45 / 255 = 0.176, which gives about 0.026 in linear light.
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

// The ratio runs from 1 for equal colours to 21 for black on white (1.05 / 0.05), whichever colour
// comes first. The added 0.05 also keeps black from dividing by zero.
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The best contrast with `ground` that any pixel inside the frame of `image` has.
double BestInnerContrast(const QImage& image, QColor ground) {
  // One is the lowest possible ratio, so an image too small to have an inside yields 1 and fails
  // the check. The two outer pixels on each side are skipped, or a bright frame could pass for the
  // hatch.
  double best = 1;
  for (int y = 2; y < image.height() - 2; ++y)
    for (int x = 2; x < image.width() - 2; ++x)
      best = std::max(best, Contrast(image.pixelColor(x, y), ground));
  return best;
}

// Three to one: what a control's outline needs to be seen.
constexpr double Readable = 3.0;

class ColourPanelsTest : public ShellTest {
protected:
  // The theme belongs to the whole application, not to a window, so a dark one left behind would
  // reach the tests that follow.
  void TearDown() override {
    ApplyTheme(TTheme::System, false);
    ShellTest::TearDown();
  }
};

} // namespace

TEST_F(ColourPanelsTest, FramesAndHatchStayReadableInTheDarkTheme) {
  // Black and white are the extremes and 0x2D2D2D is a dark grey. On mid grey, with a luminance of
  // about 0.216, black reaches a contrast of 5.3 and white 3.9, so the hatch has little room
  // there.
  const TColor fills[] = {0x000000, 0xFFFFFF, 0x808080, 0x2D2D2D, 0x00FFFF};
  for (bool switched : {false, true})
    for (TColor fill : fills) {
      SCOPED_TRACE(QString::number(fill, 16).toStdString() +
                   (switched ? " switched to dark" : " dark from the start"));
      // A switched round starts light and turns dark once the windows are open, which catches
      // colours that a window works out just once, when it is built.
      ApplyTheme(switched ? TTheme::Light : TTheme::Dark, false);
      // Declared before the windows so that it is destroyed after them; they show items that
      // belong to it.
      TContainer project;
      project.SetFileName(Path("Ideas.jex").toStdString());
      TSheet sheetRecord;
      sheetRecord.Color = fill;
      TSheetItem* sheet = project.AddSheet(sheetRecord);
      TNote noteRecord;
      noteRecord.Color = fill;
      TNoteItem* note = project.AddNote(noteRecord);

      TNotePrp noteWindow;
      noteWindow.resize(600, 500);
      noteWindow.show();
      noteWindow.ShowProjectItem(&project, note);
      auto* tabs = noteWindow.findChild<QTabWidget*>(QStringLiteral("PC_Note"));
      auto* notePanel = noteWindow.findChild<QLabel*>(QStringLiteral("PN_NoteColor"));
      ASSERT_TRUE(tabs && notePanel);
      // The page that holds the panel is looked up rather than assumed. On a page that is not
      // current the panel would be hidden and might not have its final size.
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(notePanel))
          tabs->setCurrentIndex(i);

      TSheetPrp sheetWindow;
      sheetWindow.resize(600, 500);
      sheetWindow.show();
      sheetWindow.ShowProjectItem(&project, sheet);
      auto* sheetPanel = sheetWindow.findChild<QWidget*>(QStringLiteral("PN_SheetColor"));
      ASSERT_TRUE(sheetPanel);

      TNewLinkForm linkForm;
      auto* linkPanel = linkForm.findChild<TColorSwatch*>(QStringLiteral("PN_LinkColor"));
      ASSERT_TRUE(linkPanel);
      // There is no link behind this form, so the fill goes straight into the swatch instead of
      // coming from a project item.
      linkPanel->SetColor(fill);
      linkForm.show();

      QWidget searchPage;
      auto* searchPanel =
          new TColorPanel(QStringLiteral("pnl"), QStringLiteral("shape"), &searchPage);
      searchPanel->resize(60, 24);
      searchPanel->SetColor(fill);
      searchPanel->SetSearched(false); // hatched: the colour takes no part in the search
      auto* searchedPanel =
          new TColorPanel(QStringLiteral("pnl2"), QStringLiteral("shape2"), &searchPage);
      // Starts at y = 30, below the first panel's 24 pixels, so the two do not cover each other.
      searchedPanel->setGeometry(0, 30, 60, 24);
      searchedPanel->SetColor(fill);
      searchedPanel->SetSearched(true);
      searchPage.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&noteWindow) &&
                  QTest::qWaitForWindowExposed(&sheetWindow) &&
                  QTest::qWaitForWindowExposed(&searchPage));

      // The theme changes while the windows are open, as it does from the View menu.
      if (switched)
        ApplyTheme(TTheme::Dark, false);
      // Lets the pending palette, layout and paint events run before anything is measured.
      QApplication::processEvents();
      const QColor window = QApplication::palette().color(QPalette::Window);
      // Proves that the dark theme is in force; against a light window the contrast figures below
      // would say nothing about it.
      ASSERT_LT(window.lightness(), 128);

      const struct {
        const char* Name;
        QWidget* Panel;
      } panels[] = {{"note", notePanel},
                    {"sheet", sheetPanel},
                    {"link", linkPanel},
                    {"search", searchPanel},
                    {"searched", searchedPanel}};
      for (const auto& p : panels) {
        SCOPED_TRACE(p.Name);
        const QImage image = p.Panel->grab().toImage();
        // A panel that the layout squeezed to almost nothing has no frame worth sampling.
        ASSERT_GT(image.width(), 8);
        // The left edge at half height lies on the frame and well away from the corners, which a
        // style may round off.
        const QColor frame = image.pixelColor(0, image.height() / 2);
        EXPECT_GE(Contrast(frame, window), Readable) << frame.name().toStdString();
      }
      // Pictures are saved on request, and from a single round out of the ten, because the file
      // names are fixed and the rounds would overwrite each other.
      if (const QByteArray out = qgetenv("JEX_TEST_OUTPUT");
          !out.isEmpty() && fill == 0x808080 && switched) {
        noteWindow.grab().save(QString::fromLocal8Bit(out) + "/note_window_dark.png");
        sheetWindow.grab().save(QString::fromLocal8Bit(out) + "/sheet_window_dark.png");
        linkForm.grab().save(QString::fromLocal8Bit(out) + "/link_form_dark.png");
      }
      // The hatch over the search panel shows on its colour.
      const QImage hatched = searchPanel->grab().toImage();
      EXPECT_GE(BestInnerContrast(hatched, TColorPanel::ToQColor(fill)), Readable);
    }
}

TEST_F(ColourPanelsTest, EveryColourPanelOpensTheColourDialogFromTheKeyboard) {
  TContainer project;
  project.SetFileName(Path("Ideas.jex").toStdString());
  TSheetItem* sheet = project.AddSheet(TSheet());
  TNoteItem* note = project.AddNote(TNote());

  TNotePrp noteWindow;
  noteWindow.ShowProjectItem(&project, note);
  auto* tabs = noteWindow.findChild<QTabWidget*>(QStringLiteral("PC_Note"));
  auto* notePanel = noteWindow.findChild<QLabel*>(QStringLiteral("PN_NoteColor"));
  ASSERT_TRUE(tabs && notePanel);
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->isAncestorOf(notePanel))
      tabs->setCurrentIndex(i);
  TSheetPrp sheetWindow;
  sheetWindow.ShowProjectItem(&project, sheet);
  TNewLinkForm linkForm;
  QWidget searchPage;
  auto* searchPanel = new TColorPanel(QStringLiteral("pnl"), QStringLiteral("shape"), &searchPage);
  searchPanel->resize(60, 24);
  searchPanel->SetColor(0xFFFFFF);
  // A panel left out of the search is hatched, and a hatch line could cross the centre pixel that
  // is compared below.
  searchPanel->SetSearched(true);

  const struct {
    const char* Name;
    QWidget* Window;
    QWidget* Panel;
  } panels[] = {
      {"note", &noteWindow, notePanel},
      {"sheet", &sheetWindow, sheetWindow.findChild<QWidget*>(QStringLiteral("PN_SheetColor"))},
      {"link", &linkForm, linkForm.findChild<QWidget*>(QStringLiteral("PN_LinkColor"))},
      {"search", &searchPage, searchPanel}};
  // Two different colours, so the Return key cannot pass on the colour that Space left behind.
  const QColor picks[] = {QColor(0xd0, 0x20, 0x20), QColor(0x20, 0x90, 0x30)};
  for (const auto& p : panels) {
    SCOPED_TRACE(p.Name);
    ASSERT_TRUE(p.Panel);
    p.Window->show();
    // Keyboard focus needs an active window, so the wait has to succeed before the panel can take
    // the focus.
    QApplication::setActiveWindow(p.Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.Window));
    const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return};
    for (int k = 0; k < 2; ++k) {
      p.Panel->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(p.Panel->hasFocus()) << "the panel takes the keyboard focus";
      // Exactly one answer is queued. If the list is empty after the key press, the colour dialog
      // was asked for and took it.
      Prompts.ColourAnswers = {picks[k]};
      QTest::keyClick(p.Panel, keys[k]);
      EXPECT_TRUE(Prompts.ColourAnswers.empty()) << "the key asks for a colour";
      QApplication::processEvents();
      const QImage image = p.Panel->grab().toImage();
      // The centre has to match exactly, which shows that the picked colour reached the panel and
      // was painted.
      EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), picks[k]);
    }
    // Takes this window out of the way before the next one asks to be active.
    p.Window->hide();
  }
}
