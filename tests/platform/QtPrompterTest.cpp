// The real file dialogs, driven as a user drives them: type a name, press Enter, answer.
#include "QtPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {
// Plays one step per modal window as it comes up; each step returns true when it handled it.
class TModalScript {
public:
  using Step = std::function<bool(QWidget* modal)>;
  // The timer ticks inside the event loop that a modal dialog runs, so the script has to exist
  // before the blocking call that opens the dialog.
  explicit TModalScript(std::deque<Step> steps) : FSteps(std::move(steps)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A window just handled may still be the active one on the next tick. Skipping FLast keeps
      // the following step from being spent on it.
      if (!modal || FSteps.empty() || modal == FLast)
        return;
      // A step that returns false stays at the front and is tried again 10 ms later, so a window
      // that is not ready yet costs nothing.
      if (FSteps.front()(modal)) {
        FLast = modal;
        FSteps.pop_front();
        // The next window may be the same object shown again (the file dialog reopened).
        QTimer::singleShot(50, [this] { FLast = nullptr; });
      }
    });
    FTimer.start(10);
  }
  bool Finished() const { return FSteps.empty(); }

private:
  std::deque<Step> FSteps;
  QTimer FTimer;
  QWidget* FLast = nullptr;
};

// Returns false until a visible file dialog with a "fileNameEdit" child is up. That child belongs
// to Qt's own dialog, so a native one would leave the step waiting.
TModalScript::Step TypeName(const QString& name) {
  return [name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible())
      return false;
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
      return false;
    edit->setFocus();
    // Typing then replaces whatever name the dialog had filled in.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
  };
}

TModalScript::Step CancelDialog() {
  return [](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible())
      return false;
    dialog->reject();
    return true;
  };
}

// Keeps the text before clicking, because the click closes the box. The list behind shown must
// outlive the script, and button must be one the box offers, as box->button() gives null for
// others.
TModalScript::Step Answer(QMessageBox::StandardButton button, QStringList* shown) {
  return [button, shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible())
      return false;
    *shown << box->text();
    box->button(button)->click();
    return true;
  };
}
} // namespace

TEST(QtPrompter, SaveAddsTheExtensionBeforeAskingToReplace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QFile f(dir.filePath("Plan.jex"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[JEX]\r\n");
  }
  const QString plan = QDir(dir.path()).filePath("Plan.jex");
  struct Case {
    const char* Typed;
    QMessageBox::StandardButton Reply; // NoButton: no question expected
    QString Result;
  } cases[] = {
      {"Plan", QMessageBox::No, QString()},         // refused: the dialog comes back, then cancelled
      {"Plan", QMessageBox::Yes, plan},             // without the extension, still asked
      {"Plan.jex", QMessageBox::Yes, plan},         // with it
      {"Fresh", QMessageBox::NoButton, QDir(dir.path()).filePath("Fresh.jex")},
  };
  for (const Case& c : cases) {
    // Declared ahead of the steps, which keep a pointer to it.
    QStringList questions;
    std::deque<TModalScript::Step> steps{TypeName(c.Typed)};
    if (c.Reply != QMessageBox::NoButton)
      steps.push_back(Answer(c.Reply, &questions));
    if (c.Reply == QMessageBox::No)
      steps.push_back(CancelDialog());
    TModalScript script(steps);
    TPrompter::FileRequest r;
    r.InitialDir = dir.path();
    r.Filter = QStringLiteral("JEX Projects (*.jex)|*.jex|All files (*)|*");
    r.DefaultExt = QStringLiteral("jex");
    r.OverwritePrompt = true;
    TQtPrompter prompter;
    const QString chosen = prompter.SaveFile(r);
    // For "Plan" answered No there are three steps: type, refuse, cancel. A step left over means
    // an expected window did not come up.
    EXPECT_TRUE(script.Finished()) << c.Typed;
    EXPECT_EQ(chosen, c.Result) << c.Typed;
    if (c.Reply == QMessageBox::NoButton)
      EXPECT_TRUE(questions.isEmpty()) << c.Typed;
    else
      EXPECT_EQ(questions, QStringList{"Plan.jex already exists.\nDo you want to replace it?"}) << c.Typed;
  }
  // Nothing was written by the dialogs themselves.
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("Plan")));
}

TEST(QtPrompter, FiltersShowEveryFileForAllFiles) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"JEX Projects (*.jex)|*.jex|All Files (*.*)|*.*", "JEX Projects (*.jex);;All Files (*)"},
      {"All files (*)|*", "All files (*)"},
      {"Pictures|*.png;*.jpg", "Pictures (*.png *.jpg)"},
  };
  // A label without its patterns gets them appended: "Pictures|*.png;*.jpg" becomes "Pictures
  // (*.png *.jpg)". "*.*" turns into "*", since Qt's pattern would otherwise demand a dot in the
  // name.
  for (const Case& c : cases)
    EXPECT_EQ(TQtPrompter::QtFilter(c.In), c.Out) << c.In;
}
