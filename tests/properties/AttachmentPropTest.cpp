// The attachment window: kinds and their fields, storing, opening files and addresses, and the
// preview of what a file holds.
#include "AttachPreview.h"
#include "AttachmentProp.h"
#include "Container.h"
#include "Items.h"
#include "PropertyWindows.h"
#include "ShellOpen.h"
#include "TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

// QtPdf's view and page renderer keep a few allocations of their own to the end (a gesture
// recogniser, the render thread); they are the library's, not this program's.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by its unmangled name, hence extern "C". Each line names
  // a library or function, and a leak with a match in its allocation stack is left out of the
  // report. Keep the patterns narrow, since they also hide leaks of this program's own that pass
  // through the same code.
  return "leak:libQt6Pdf.so\nleak:libQt6PdfWidgets.so\nleak:QScroller::grabGesture\n";
}

namespace {

// A project with a single note that owns every attachment a test adds. Kind 0 is a file and kind 1
// an address throughout these tests.
struct Project {
  TContainer P;
  TNoteItem* N;
  Project() {
    TNote n;
    n.Caption = "Owner";
    N = P.AddNote(n);
  }
  TAttachItem* Add(const std::string& location, TByte kind, const char* caption = "Att") {
    TAttachment a;
    a.Note = N;
    a.Caption = caption;
    a.Location = location;
    a.LocationKind = kind;
    TAttachItem* item = P.AddAttachment(a);
    // Reset after adding, so that a later IsModified tells only what the window did.
    P.SetModified(false);
    return item;
  }
};

// Records what would have been handed to the desktop.
struct Desktop {
  QList<QUrl> Opened;
  Desktop() {
    // The opener holds a pointer to this object, so the object must stay where it was made for as
    // long as the opener is installed.
    SetShellOpener([this](const QUrl& url) {
      Opened << url;
      return true;
    });
  }
  // Takes the opener out before the list it writes to is destroyed.
  ~Desktop() { SetShellOpener(nullptr); }
};

// Returns the path, or an empty string if the file could not be opened, which a test can check.
// The file is closed on return, so its bytes are complete when the window reads them.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return {};
  f.write(bytes);
  return path;
}

// One solid colour, so a test can tell from a single pixel whether the picture was drawn. The path
// is empty if saving failed.
QString WritePng(const QTemporaryDir& dir, const QString& name, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString path = dir.filePath(name);
  return image.save(path, "PNG") ? path : QString();
}

QString WritePdf(const QTemporaryDir& dir, const QString& name, int pages) {
  const QString path = dir.filePath(name);
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A5));
  QPainter p(&writer);
  for (int i = 0; i < pages; ++i) {
    // The writer begins with a page of its own; asking for one before the first text would leave a
    // blank page and make the count one too high.
    if (i)
      writer.newPage();
    p.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
  }
  // Finishes the document. Until then the file is not a complete PDF.
  p.end();
  return path;
}

} // namespace

TEST(AttachPrp, FillShowsTheKindByColourButtonsAndWarning) {
  QTemporaryDir dir;
  const QString existing = WriteFile(dir, QStringLiteral("here.txt"), "hello");
  const QString missing = dir.filePath(QStringLiteral("gone.txt"));
  // A warning is due only for a file attachment that names a file which does not exist. An empty
  // target gives none, and neither does the same missing path when it is stored as an address.
  struct Case {
    const char* What;
    QString Location;
    TByte Kind;
    bool Warning;
  } cases[] = {
      {"existing file", existing, 0, false},
      {"missing file", missing, 0, true},
      {"file kind, no target", QString(), 0, false},
      {"address that names a missing file", missing, 1, false},
      {"address", QStringLiteral("https://example.org"), 1, false},
  };
  TScopedTestPrompter prompter;
  Project p;
  // One window serves all cases, switching between files and addresses, so each display also has
  // to undo what the one before it showed.
  TAttachPrp window;
  // Needed for the visibility checks: isVisible is false for every child of a window that is not
  // shown.
  window.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TAttachItem* a = p.Add(c.Location.toStdString(), c.Kind, "Budget");
    window.ShowProjectItem(&p.P, a);
    const bool file = c.Kind == 0;
    EXPECT_EQ(window.GetItem(), a);
    EXPECT_TRUE(window.ED_Caption->isVisible());
    EXPECT_EQ(window.ED_Caption->text(), QStringLiteral("Budget"));
    EXPECT_EQ(window.InfoBarText(), QStringLiteral("Attachment - Budget"));
    // The location goes into the field of its kind and the other field is emptied, so nothing from
    // the attachment shown before remains.
    EXPECT_EQ(window.ED_AttachFile->text(), file ? c.Location : QString());
    EXPECT_EQ(window.ED_AttachURL->text(), file ? QString() : c.Location);
    EXPECT_EQ(window.IsActive(window.ED_AttachFile), file);
    EXPECT_EQ(window.IsActive(window.ED_AttachURL), !file);
    // The colours mark which field is in use, so equal ones would leave the user unable to tell.
    EXPECT_NE(TAttachPrp::ActiveColor(), TAttachPrp::InactiveColor());
    EXPECT_EQ(window.BTN_Open->isVisible(), file);
    EXPECT_EQ(window.BTN_Preview->isVisible(), file);
    EXPECT_EQ(window.BTN_OpenURL->isVisible(), !file);
    EXPECT_EQ(window.PN_AttachWarning->isVisible(), c.Warning);
    EXPECT_FALSE(p.P.IsModified()) << "showing an attachment changes nothing";
  }
  EXPECT_TRUE(prompter.Messages.isEmpty()) << "showing never raises a message";
}

// Clicking away from a shown attachment stores it; unchanged, nothing of it is written. A changed
// name is written alone.
TEST(AttachPrp, LeavingTheNameUnchangedWritesNothing) {
  QTemporaryDir dir;
  const QString existing = WriteFile(dir, QStringLiteral("here.txt"), "hello");
  // The two cases without a location matter most: both fields are then blank, so the kind cannot
  // be worked out from the texts and has to survive by itself.
  struct Case {
    const char* What;
    QString Location;
    TByte Kind;
  } cases[] = {
      {"file", existing, 0},
      {"file, no target", QString(), 0},
      {"address", QStringLiteral("https://example.org"), 1},
      {"address, empty", QString(), 1},
  };
  TScopedTestPrompter prompter;
  Project p;
  TAttachPrp window;
  window.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TAttachItem* a = p.Add(c.Location.toStdString(), c.Kind, "Budget");
    window.ShowProjectItem(&p.P, a);
    // Sent straight to the field, so the test does not depend on the window system really moving
    // the focus. sendEvent leaves ownership with the caller, which is why one event on the stack
    // can be sent twice.
    QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(window.ED_Caption, &leave);
    EXPECT_FALSE(p.P.IsModified());
    EXPECT_EQ(a->LocationKind(), c.Kind);
    EXPECT_EQ(a->Location(), c.Location.toStdString());
    // Changes the name alone. The checks after the second focus loss show that kind and location
    // are not rewritten along with it.
    window.ED_Caption->setText(QStringLiteral("Budget 2"));
    QApplication::sendEvent(window.ED_Caption, &leave);
    EXPECT_EQ(a->Caption(), "Budget 2");
    EXPECT_EQ(a->LocationKind(), c.Kind);
    EXPECT_EQ(a->Location(), c.Location.toStdString());
  }
  EXPECT_TRUE(prompter.Messages.isEmpty());
}

TEST(AttachPrp, ChoosingAFileOrAddressStoresAtOnceAndCancellingChangesNothing) {
  QTemporaryDir dir;
  const QString chosen = WriteFile(dir, QStringLiteral("plan.txt"), "plan");
  TScopedTestPrompter prompter;
  // Counts refreshes through a process-wide hook that refers to this local variable, so the hook
  // has to be cleared before the test ends.
  int refreshes = 0;
  PropertyServices().RefreshSheetWindows = [&] { ++refreshes; };
  Project p;
  TAttachItem* a = p.Add("https://example.org", 1);
  TAttachPrp window;
  window.show();
  window.ShowProjectItem(&p.P, a);

  // No answers are queued yet, so the prompter reports both requests as cancelled while still
  // recording them.
  window.BTN_FileClick(); // cancelled
  window.BTN_URLClick();  // cancelled
  EXPECT_FALSE(p.P.IsModified());
  EXPECT_EQ(refreshes, 0);
  ASSERT_EQ(prompter.Inputs.size(), 1);
  EXPECT_EQ(prompter.Inputs[0], QStringLiteral("Enter URL|URL |"));
  ASSERT_EQ(prompter.FileRequests.size(), 1);
  EXPECT_TRUE(prompter.FileRequests[0].FileMustExist);
  // An address has no folder, so browsing falls back to the current directory.
  EXPECT_EQ(prompter.FileRequests[0].InitialDir, QDir::currentPath())
      << "no existing file to start from";

  // A file chosen for an address turns the attachment into a file attachment at once.
  prompter.FileAnswers.push_back(chosen);
  window.BTN_FileClick();
  // The kind changes together with the location. If only one were stored, a path would be treated
  // as an address.
  EXPECT_EQ(a->LocationKind(), 0);
  EXPECT_EQ(a->Location(), chosen.toStdString());
  EXPECT_TRUE(window.ED_AttachURL->text().isEmpty());
  EXPECT_TRUE(window.IsActive(window.ED_AttachFile));
  EXPECT_FALSE(window.IsActive(window.ED_AttachURL));
  EXPECT_TRUE(window.BTN_Open->isVisible());
  // Only the choice that stored something counts; the two cancelled requests refreshed nothing.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(window.Preview->Kind(), TAttachPreview::TKind::Text) << "the chosen file is shown";

  // The next browse starts in the folder of the file now attached.
  window.BTN_FileClick();
  // The one queued answer is used up, so this browse is cancelled again and only its recorded
  // request is of interest.
  EXPECT_EQ(prompter.FileRequests.back().InitialDir, QFileInfo(chosen).absolutePath());

  // Contains a blank and has no scheme. Neither is put right when storing; a text is turned into a
  // URL only when it is opened.
  prompter.InputAnswers.push_back(QStringLiteral("www.example.com/a b"));
  window.BTN_URLClick();
  EXPECT_EQ(a->LocationKind(), 1);
  EXPECT_EQ(a->Location(), "www.example.com/a b") << "the text is kept as typed";
  EXPECT_TRUE(window.ED_AttachFile->text().isEmpty());
  EXPECT_TRUE(window.BTN_OpenURL->isVisible());
  EXPECT_FALSE(window.PN_AttachWarning->isVisible());
  // An address has no content to preview, so the text of the file attached before must be gone.
  EXPECT_EQ(window.Preview->Kind(), TAttachPreview::TKind::Empty);

  // Leaving the name field stores the name with the kind the colours show.
  window.ED_Caption->setText(QStringLiteral("Site"));
  // Setting the text alone stores nothing; losing the focus is what does.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(window.ED_Caption, &leave);
  EXPECT_EQ(a->Caption(), "Site");
  EXPECT_EQ(a->LocationKind(), 1);
  EXPECT_TRUE(prompter.Messages.isEmpty());
  // The hook outlives the test while the counter it refers to does not.
  PropertyServices().RefreshSheetWindows = nullptr;
}

TEST(AttachPrp, DeletedAttachmentIsNeverWritten) {
  TScopedTestPrompter prompter;
  Project p;
  TAttachItem* a = p.Add("https://example.org", 1);
  TAttachPrp window;
  window.show();
  window.ShowProjectItem(&p.P, a);
  // Deleted behind the window's back, while the window still shows it.
  a->Delete();
  // An answer is supplied so that the click gets as far as storing, where the window notices that
  // the attachment is gone.
  prompter.InputAnswers.push_back(QStringLiteral("http://other.example"));
  window.BTN_URLClick(); // stores: finds the attachment gone and closes
  EXPECT_TRUE(window.ItemGone);
  EXPECT_FALSE(window.isVisible());
  window.BTN_URLClick();
  // The count is still that of the first click: the second returned before it asked.
  EXPECT_EQ(prompter.Inputs.size(), 1) << "a window whose item is gone asks nothing more";
}

TEST(AttachPrp, OpenHandsTheFileToTheDesktopAsOneAddress) {
  QTemporaryDir dir;
  // A name a shell would split and expand: it must arrive whole.
  const QString odd = WriteFile(dir, QStringLiteral("a b;$(touch x)'q'.txt"), "x");
  ASSERT_FALSE(odd.isEmpty());
  TScopedTestPrompter prompter;
  Desktop desktop;
  Project p;
  TAttachPrp window;
  window.show();

  window.ShowProjectItem(&p.P, p.Add(odd.toStdString(), 0));
  // The result tells whether the desktop took the file, not merely that the button did something.
  EXPECT_TRUE(window.BTN_OpenClick());
  ASSERT_EQ(desktop.Opened.size(), 1);
  // The name travels as a file URL and not as a command line, so blanks, quotes and "$(...)"
  // remain ordinary characters in it.
  EXPECT_TRUE(desktop.Opened[0].isLocalFile());
  EXPECT_EQ(desktop.Opened[0].toLocalFile(), odd);
  EXPECT_TRUE(prompter.Messages.isEmpty());

  // A file that is gone and an attachment without a target lead to the same message, and the
  // opener is called for neither.
  for (const std::string& target : {dir.filePath(QStringLiteral("gone.pdf")).toStdString(), std::string()}) {
    window.ShowProjectItem(&p.P, p.Add(target, 0));
    prompter.Messages.clear();
    EXPECT_FALSE(window.BTN_OpenClick());
    ASSERT_EQ(prompter.Messages.size(), 1) << target;
    EXPECT_EQ(prompter.Messages[0].Text, QStringLiteral("No File To Open..."));
    EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
    EXPECT_EQ(prompter.Messages[0].MessageButtons, TPrompter::Ok);
  }
  EXPECT_EQ(desktop.Opened.size(), 1) << "nothing else reached the desktop";

  // A file that is there but that no program on the desktop opens: said so, once.
  SetShellOpener([](const QUrl&) { return false; });
  // The recording opener has been replaced by one that refuses, so from here on the outcome shows
  // in the messages and no longer in the desktop's list.
  window.ShowProjectItem(&p.P, p.Add(odd.toStdString(), 0));
  prompter.Messages.clear();
  EXPECT_FALSE(window.BTN_OpenClick());
  // Comparing the whole list also proves that the window adds no message of its own to the one
  // about the missing program.
  EXPECT_EQ(prompter.MessageTexts(), QStringList{NoProgramText(QUrl::fromLocalFile(odd))});
}

TEST(AttachPrp, OpenUrlFollowsThePrefixRuleAndAsksForOtherSchemes) {
  const QString invalid = QStringLiteral("The Specified URL is invalid...\rURLs start with www. or http://");
  struct Case {
    const char* Typed;
    const char* Opened; // nullptr: refused as invalid
    bool Asks;
  } cases[] = {
      {"www.example.com", "http://www.example.com", false},
      {"WWW.Example.COM/path?q=1", "http://www.example.com/path?q=1", false},
      {"http://example.org/x", "http://example.org/x", false},
      {"HTTP://EXAMPLE.ORG/Page", "http://example.org/Page", false},
      {"https://example.org", "https://example.org", false},
      {"ftp://files.example.org/a.zip", "ftp://files.example.org/a.zip", false},
      {"  http://example.org  ", "http://example.org", false},
      {"mailto:someone@example.org", "mailto:someone@example.org", false},
      {"file:///tmp/notes.txt", "file:///tmp/notes.txt", true}, // a local file may be a program
      {"example.org", nullptr, false},
      {"/home/user/file.txt", nullptr, false},
      {"http:/example.org", nullptr, false},
      {"http://", nullptr, false},
      {"", nullptr, false},
      {"ssh://host.example.org", "ssh://host.example.org", true},
      {"javascript:alert(1)", "javascript:alert(1)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    bool unusual = false;
    const QUrl url = TAttachPrp::UrlToOpen(QString::fromLatin1(c.Typed), &unusual);
    // A refused text comes back as an invalid QUrl, so validity is the only sign of refusal.
    EXPECT_EQ(url.isValid(), c.Opened != nullptr);
    if (c.Opened) {
      EXPECT_EQ(url.toString().toStdString(), c.Opened);
    }
    // Refused texts must leave this false, or the user would be asked about something that cannot
    // be opened.
    EXPECT_EQ(unusual, c.Asks);
  }

  // Through the window: the message, the question and its answers.
  TScopedTestPrompter prompter;
  Desktop desktop;
  Project p;
  TAttachPrp window;
  window.show();
  window.ShowProjectItem(&p.P, p.Add("example.org", 1));
  EXPECT_FALSE(window.BTN_OpenURLClick());
  ASSERT_EQ(prompter.Messages.size(), 1);
  EXPECT_EQ(prompter.Messages[0].Text, invalid);
  EXPECT_EQ(prompter.Messages[0].MessageKind, TPrompter::Kind::Error);
  EXPECT_TRUE(desktop.Opened.isEmpty());

  window.ShowProjectItem(&p.P, p.Add("ssh://host.example.org", 1));
  // Answers are queued before the click because the question is asked within it.
  prompter.Answers.push_back(TPrompter::No);
  EXPECT_FALSE(window.BTN_OpenURLClick());
  EXPECT_TRUE(desktop.Opened.isEmpty()) << "declined";
  ASSERT_EQ(prompter.Messages.size(), 2);
  EXPECT_EQ(prompter.Messages[1].MessageKind, TPrompter::Kind::Confirmation);
  EXPECT_TRUE(prompter.Messages[1].Text.contains(QStringLiteral("ssh://host.example.org")));
  // Opening an unusual scheme has to be a deliberate choice, so a hasty Enter must decline.
  EXPECT_EQ(prompter.Messages[1].DefaultButton, TPrompter::No) << "Enter does not open it";
  // The same attachment again: the earlier No is not remembered, the question is simply put once
  // more.
  prompter.Answers.push_back(TPrompter::Yes);
  EXPECT_TRUE(window.BTN_OpenURLClick());
  ASSERT_EQ(desktop.Opened.size(), 1);
  EXPECT_EQ(desktop.Opened[0].toString(), QStringLiteral("ssh://host.example.org"));

  window.ShowProjectItem(&p.P, p.Add("https://example.org/a?b=c&d", 1));
  // Taken before the click, so the check holds however many messages came earlier.
  const int asked = prompter.Messages.size();
  EXPECT_TRUE(window.BTN_OpenURLClick());
  EXPECT_EQ(prompter.Messages.size(), asked) << "a web address opens without a question";
  EXPECT_EQ(desktop.Opened.back().toString(), QStringLiteral("https://example.org/a?b=c&d"));

  // A file attachment has no address to open.
  window.ShowProjectItem(&p.P, p.Add("https://example.org", 0));
  // The stored kind decides, not the look of the text: this location would be a valid address.
  EXPECT_FALSE(window.BTN_OpenURLClick());
  // The two are the confirmed ssh address and the https one.
  EXPECT_EQ(desktop.Opened.size(), 2);
}

TEST(AttachPreview, ShowsPicturesPdfAndTextAndSaysWhyOtherwise) {
  QTemporaryDir dir;
  // Four times as wide as high and far larger than the preview, so it has to be scaled down and
  // its width sets the scale.
  const QString png = WritePng(dir, QStringLiteral("wide.png"), QSize(1600, 400));
  const QString small = WritePng(dir, QStringLiteral("small.png"), QSize(20, 10));
  const QString pdf = WritePdf(dir, QStringLiteral("two.pdf"), 2);
  const QString text = WriteFile(dir, QStringLiteral("notes.txt"), "first line\nzweite Zeile \xc3\xa4\n");
  // The last byte on its own is not valid UTF-8, which forces the fallback encoding.
  const QString latin = WriteFile(dir, QStringLiteral("old.txt"), "caf\xe9");
  const QString rtfFile = WriteFile(dir, QStringLiteral("doc.rtf"), "{\\rtf1\\ansi {\\b Bold} words\\par}");
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string at once. Four bytes repeated 300 times make the 1,200 bytes looked for below.
  const QString binary = WriteFile(dir, QStringLiteral("data.bin"), QByteArray("\x00\x01\x02\x03", 4).repeated(300));
  // Starts as a real picture does and then breaks off into nonsense, so it is recognised but
  // cannot be decoded.
  const QString badPng = WriteFile(dir, QStringLiteral("broken.png"), "\x89PNG\r\n\x1a\nnot really");
  const QString badPdf = WriteFile(dir, QStringLiteral("broken.pdf"), "%PDF-1.4\nnonsense");
  ASSERT_FALSE(png.isEmpty() || pdf.isEmpty() || text.isEmpty() || binary.isEmpty());

  TScopedTestPrompter prompter;
  TAttachPreview preview;
  preview.resize(300, 200);
  preview.show();

  preview.ShowFile(png);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::Picture);
  EXPECT_EQ(preview.PictureView()->Image().size(), QSize(1600, 400));
  // Lets the pending layout run, so that the picture view has its final size before the rectangle
  // is read.
  QApplication::processEvents();
  const QRect drawn = preview.PictureView()->ImageRect();
  EXPECT_TRUE(preview.PictureView()->rect().contains(drawn)) << "scaled to fit";
  // The picture fills the width. At about 300 pixels wide it is only some 75 high, well within the
  // preview, and one pixel of rounding is allowed.
  EXPECT_EQ(drawn.width(), preview.PictureView()->width());
  EXPECT_NEAR(drawn.height(), drawn.width() / 4, 1) << "proportions kept";
  const QImage shot = preview.grab().toImage();
  // The centre is mapped first because the rectangle is in the picture view's coordinates and the
  // screenshot in those of the whole preview.
  EXPECT_EQ(shot.pixelColor(preview.PictureView()->mapTo(&preview, drawn.center())), QColor(Qt::red));

  preview.ShowFile(small);
  // Scaling only ever goes down here: a picture that already fits keeps its own size.
  EXPECT_EQ(preview.PictureView()->ImageRect().size(), QSize(20, 10)) << "not blown up";

  preview.ShowFile(pdf);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::Pdf);
  EXPECT_EQ(preview.PdfDocument()->pageCount(), 2);
  EXPECT_TRUE(preview.PictureView()->Image().isNull()) << "the picture before is let go";

  preview.ShowFile(text);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::Text);
  EXPECT_EQ(preview.TextView()->toPlainText(), QStringLiteral("first line\nzweite Zeile \u00e4\n"));
  // Switching to another kind has to close the PDF, or the preview would keep the file open behind
  // the text.
  EXPECT_EQ(preview.PdfDocument()->status(), QPdfDocument::Status::Null) << "the document is closed";

  preview.ShowFile(latin);
  EXPECT_EQ(preview.TextView()->toPlainText(), QStringLiteral("caf\u00e9")) << "not UTF-8: Windows-1252";

  preview.ShowFile(rtfFile);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::RichText);
  // The bold group and the closing paragraph mark leave no trace in the plain text.
  EXPECT_EQ(preview.RichTextView()->toPlainText(), QStringLiteral("Bold words"));

  preview.ShowFile(binary);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::Info);
  EXPECT_TRUE(preview.InfoText().startsWith(QStringLiteral("data.bin\n")));
  // Either way of writing the size will do, in full or rounded.
  EXPECT_TRUE(preview.InfoText().contains(QStringLiteral("1,200 bytes")) ||
              preview.InfoText().contains(QStringLiteral("1.2 KB")))
      << preview.InfoText().toStdString();

  // These give Problem and not Info: Info describes a file of a kind that has no preview, while
  // Problem says why a file that should have one cannot be shown.
  struct Bad {
    QString Path;
    const char* Says;
  } bad[] = {
      {dir.filePath(QStringLiteral("missing.png")), "does not exist"},
      {badPng, "cannot be shown"},
      {badPdf, "cannot be shown"},
  };
  for (const Bad& b : bad) {
    preview.ShowFile(b.Path);
    EXPECT_EQ(preview.Kind(), TAttachPreview::TKind::Problem) << b.Path.toStdString();
    EXPECT_TRUE(preview.InfoText().contains(QLatin1String(b.Says))) << preview.InfoText().toStdString();
  }
  // No path at all means nothing is attached, which is an empty preview and not a missing file.
  preview.ShowFile(QString());
  EXPECT_EQ(preview.Kind(), TAttachPreview::TKind::Empty);
  EXPECT_TRUE(prompter.Messages.isEmpty()) << "no message box, whatever the file";
}

TEST(AttachPreview, LongTextShowsItsBeginning) {
  QTemporaryDir dir;
  // Clearly over the limit, so that cutting the text and showing all of it give lengths that
  // cannot be confused.
  QByteArray big(TAttachPreview::TextLimit + 5000, 'a');
  const QString path = WriteFile(dir, QStringLiteral("big.txt"), big);
  TAttachPreview preview;
  preview.ShowFile(path);
  ASSERT_EQ(preview.Kind(), TAttachPreview::TKind::Text);
  const QString shown = preview.TextView()->toPlainText();
  EXPECT_TRUE(shown.startsWith(QString(1000, QLatin1Char('a'))));
  EXPECT_TRUE(shown.contains(QStringLiteral("more not shown")));
  // The 200 characters leave room for the note about the rest. The full text would be 5000 over
  // the limit and fail.
  EXPECT_LT(shown.size(), TAttachPreview::TextLimit + 200);
}
