#include "ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
TShellOpener& Opener() {
  static TShellOpener opener;
  return opener;
}
} // namespace

void SetShellOpener(TShellOpener opener) { Opener() = std::move(opener); }

bool ShellOpenUrl(const QUrl& url) {
  if (url.isEmpty() || !url.isValid())
    return false;
  if (Opener())
    return Opener()(url);
  return QDesktopServices::openUrl(url);
}

bool ShellOpen(const QString& target) {
  const QString t = target.trimmed();
  if (t.isEmpty())
    return false;
  // A path that exists is a file even when it looks like "c:..." or holds a colon.
  if (QFileInfo::exists(t))
    return ShellOpenUrl(QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath()));
  const QUrl url = QUrl::fromUserInput(t);
  return ShellOpenUrl(url);
}
