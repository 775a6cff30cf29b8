// The real file dialogs, driven as a user drives them: type a name, press Enter, answer.
#include "QtPrompter.h"

#include "../common/ModalScript.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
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
// Builds a step that types a name into the open file dialog and presses Enter. The step returns
// false without touching anything until the modal widget is a visible file dialog, and true once
// it has acted. The name is captured by value because the step runs after this function has
// returned.
TModalScript::Step TypeName(const QString& name) {
  return [name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible())
      return false;
    // The object name Qt gives the name field in its own file dialog. A native platform dialog has
    // no such child, so these tests need the Qt one.
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
      return false;
    edit->setFocus();
    // Typing then replaces what the field holds, such as the refused name when a second name is
    // typed into the same dialog.
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    return true;
  };
}

// Builds a step that closes the file dialog without a choice, after which SaveFile is expected to
// return an empty string.
TModalScript::Step CancelDialog() {
  return [](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || !dialog->isVisible())
      return false;
    dialog->reject();
    return true;
  };
}

// Builds a step that notes a message box's text and presses one of its buttons. The list behind
// shown must outlive the step, and the button has to be one the box offers, since
// QMessageBox::button gives null for others.
TModalScript::Step Answer(QMessageBox::StandardButton button, QStringList* shown) {
  return [button, shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible())
      return false;
    *shown << box->text();
    // The text is taken before this click, which closes the box.
    box->button(button)->click();
    return true;
  };
}
} // namespace

TEST(QtPrompter, SaveAddsTheExtensionBeforeAskingToReplace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    // The inner block closes the file, so it exists with its content before a dialog looks for it.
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
    QStringList questions;
    // The script follows from the expected reply. For No it is type, answer, cancel; for Yes it is
    // type and answer; for a name not yet in use it is typing alone.
    std::deque<TModalScript::Step> steps{TypeName(c.Typed)};
    if (c.Reply != QMessageBox::NoButton)
      steps.push_back(Answer(c.Reply, &questions));
    if (c.Reply == QMessageBox::No)
      steps.push_back(CancelDialog());
    // Has to exist before SaveFile is called, because that call does not return until the dialog
    // is closed.
    TModalScript script(steps);
    TPrompter::FileRequest r;
    r.InitialDir = dir.path();
    // Pairs of description and pattern, separated by bars; QtFilter turns them into Qt's form.
    r.Filter = QStringLiteral("JEX Projects (*.jex)|*.jex|All files (*)|*");
    // Given without the dot. It turns a typed "Plan" into "Plan.jex", which is the name that must
    // be looked up for the replace question.
    r.DefaultExt = QStringLiteral("jex");
    r.OverwritePrompt = true;
    TQtPrompter prompter;
    const QString chosen = prompter.SaveFile(r);
    // Catches a question that was expected but never came, since its step would then be left over.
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

TEST(QtPrompter, SaveLetsTheCallerRefuseANameBeforeAskingToReplace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    // An empty file will do: only its existence leads to the replace question.
    QFile f(dir.filePath("Plan.jex"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Seen holds the calls to Accept and the replace question in one list, so it proves their order
  // as well as their number.
  const struct {
    bool Refuse; // the caller refuses Plan.jex
    QStringList Seen;
    QString Result;
  } cases[] = {
      // Refused: no replace question, the dialog stays for another name.
      {true, {"accept? Plan.jex", "accept? Fresh.jex"}, "Fresh.jex"},
      // Taken by the caller: then the replace question.
      {false, {"accept? Plan.jex", "Plan.jex already exists.\nDo you want to replace it?"}, "Plan.jex"},
  };
  for (const auto& c : cases) {
    QStringList seen;
    // When Plan.jex is refused, a second name goes into the dialog that stayed open. Fresh.jex
    // does not exist, so no replace question follows and the list ends with two accept entries.
    std::deque<TModalScript::Step> steps{TypeName("Plan")};
    if (c.Refuse)
      steps.push_back(TypeName("Fresh"));
    else
      steps.push_back(Answer(QMessageBox::Yes, &seen));
    TModalScript script(steps);
    TPrompter::FileRequest r;
    r.InitialDir = dir.path();
    r.Filter = QStringLiteral("JEX Projects (*.jex)|*.jex");
    r.DefaultExt = QStringLiteral("jex");
    r.OverwritePrompt = true;
    // Called with the extension already added: "Plan" is typed, "Plan.jex" arrives. Returning
    // false keeps the dialog open.
    r.Accept = [&](const QString& name) {
      seen << "accept? " + QFileInfo(name).fileName();
      return !(c.Refuse && QFileInfo(name).fileName() == "Plan.jex");
    };
    TQtPrompter prompter;
    EXPECT_EQ(prompter.SaveFile(r), QDir(dir.path()).filePath(c.Result));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(seen, c.Seen);
  }
}

TEST(QtPrompter, FiltersShowEveryFileForAllFiles) {
  // A pattern already in the description is not repeated, and one that is missing is added in
  // brackets with blanks for semicolons. "*.*" becomes "*", because as a Qt pattern it would hide
  // files without a dot in their name.
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {
      {"JEX Projects (*.jex)|*.jex|All Files (*.*)|*.*", "JEX Projects (*.jex);;All Files (*)"},
      {"All files (*)|*", "All files (*)"},
      {"Pictures|*.png;*.jpg", "Pictures (*.png *.jpg)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TQtPrompter::QtFilter(c.In), c.Out) << c.In;
}

TEST(QtPrompter, EnterPressesTheDefaultButtonTheCallerChose) {
  // Default is what the caller asks for, Expected what Enter gives. With no default, or one that
  // is not among the buttons, the box's own choice applies, which is Yes here.
  struct Case {
    TPrompter::Buttons Buttons;
    TPrompter::Button Default;
    TPrompter::Button Expected;
  } cases[] = {
      {TPrompter::Yes | TPrompter::No, TPrompter::No, TPrompter::No},
      {TPrompter::Yes | TPrompter::No, TPrompter::NoButton, TPrompter::Yes}, // the box's own
      {TPrompter::Yes | TPrompter::Cancel, TPrompter::Cancel, TPrompter::Cancel},
      {TPrompter::Yes | TPrompter::No | TPrompter::Cancel, TPrompter::No, TPrompter::No},
      {TPrompter::Yes | TPrompter::No, TPrompter::Cancel, TPrompter::Yes}, // not offered: ignored
  };
  for (const Case& c : cases) {
    TModalScript script({[](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box || !box->isVisible())
        return false;
      // The key goes to the box and not to a button, so the box itself decides which button it
      // presses.
      QTest::keyClick(box, Qt::Key_Return);
      return true;
    }});
    TQtPrompter prompter;
    const TPrompter::Button answer = prompter.Message(QStringLiteral("Open it?"), TPrompter::Kind::Confirmation,
                                                      c.Buttons, QString(), c.Default);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(answer, c.Expected) << c.Buttons << " default " << c.Default;
  }
}

TEST(QtPrompter, AYesNoQuestionHasAQuestionsTitleAndIcon) {
  // Yes together with No makes it a question, whatever the kind. Yes with Cancel does not, so the
  // warning keeps its own icon and title. A caption from the caller replaces the title but not the
  // icon.
  struct Case {
    TPrompter::Kind Kind;
    TPrompter::Buttons Buttons;
    QString Caption;
    QMessageBox::Icon Icon;
    QString Title;
  } cases[] = {
      {TPrompter::Kind::Information, TPrompter::Yes | TPrompter::No | TPrompter::Cancel, {}, QMessageBox::Question, "Confirm"},
      {TPrompter::Kind::Warning, TPrompter::Yes | TPrompter::No, {}, QMessageBox::Question, "Confirm"},
      {TPrompter::Kind::Error, TPrompter::Yes | TPrompter::No, "Save As", QMessageBox::Question, "Save As"},
      {TPrompter::Kind::Warning, TPrompter::Yes | TPrompter::Cancel, {}, QMessageBox::Warning, "Warning"},
      {TPrompter::Kind::Information, TPrompter::Ok, {}, QMessageBox::Information, "Information"},
      {TPrompter::Kind::Error, TPrompter::Ok, {}, QMessageBox::Critical, "Error"},
  };
  for (const Case& c : cases) {
    // No case expects this value, so a box that was never read fails the check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    TModalScript script({[&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box || !box->isVisible())
        return false;
      icon = box->icon();
      title = box->windowTitle();
      // Closes the box without pressing a button; the answer does not matter in this test.
      box->reject();
      return true;
    }});
    TQtPrompter prompter;
    prompter.Message(QStringLiteral("Go on?"), c.Kind, c.Buttons, c.Caption);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(icon, c.Icon) << c.Title.toStdString();
    EXPECT_EQ(title, c.Title);
  }
}
