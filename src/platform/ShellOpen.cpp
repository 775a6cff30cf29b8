/*
 * Turns a target text into a URL and passes it to a replaceable opener or, when none is set, to
 * the desktop. The text forms go through TargetUrl and then the URL forms; the reporting form
 * wraps the quiet one and adds a warning when that fails.
 */
#include "ShellOpen.h"

#include "Prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
TShellOpener& Opener() {
  static TShellOpener opener;
  return opener;
}

QUrl TargetUrl(const QString& target) {
  const QString t = target.trimmed();
  if (t.isEmpty())
    return {};
  // A path that exists is a file even when it looks like "c:..." or holds a colon.
  if (QFileInfo::exists(t))
    return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
  return QUrl::fromUserInput(t);
}
} // namespace

void SetShellOpener(TShellOpener opener) { Opener() = std::move(opener); }

QString NoProgramText(const QUrl& url) {
  const QString what = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
  return QStringLiteral("No program on this desktop could open\n%1\n\n"
                        "Choose a program for it in the desktop's settings (default applications), then try again.")
      .arg(what);
}

bool ShellOpenUrlQuietly(const QUrl& url) {
  if (url.isEmpty() || !url.isValid())
    return false;
  if (Opener())
    return Opener()(url);
  return QDesktopServices::openUrl(url);
}

bool ShellOpenUrl(const QUrl& url) {
  // Checked here as well as in the quiet form, so that an empty or invalid URL just returns false;
  // without this it would bring up a warning that names nothing useful.
  if (url.isEmpty() || !url.isValid())
    return false;
  if (ShellOpenUrlQuietly(url))
    return true;
  Prompter().Message(NoProgramText(url), TPrompter::Kind::Warning, TPrompter::Ok, QStringLiteral("Cannot open"));
  return false;
}

bool ShellOpenQuietly(const QString& target) { return ShellOpenUrlQuietly(TargetUrl(target)); }

bool ShellOpen(const QString& target) { return ShellOpenUrl(TargetUrl(target)); }
