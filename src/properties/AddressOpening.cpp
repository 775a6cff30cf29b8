/*
 * Resolves an address, asks the user when its scheme is not on a short list, and passes the same
 * resolved URL on to ShellOpenUrl.
 */
#include "AddressOpening.h"

#include "Prompter.h"
#include "ShellOpen.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

bool OpensWithoutQuestion(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

bool ConfirmUnusualAddress(const QUrl& url) {
  // Only an explicit Yes counts; any other result of the box is a refusal.
  return Prompter().Message(QStringLiteral("\"%1\" is not a web address: it may start another program "
                                           "on this computer.\rOpen it anyway?")
                                .arg(url.toDisplayString()),
                            TPrompter::Kind::Confirmation, TPrompter::Yes | TPrompter::No, QString(),
                            TPrompter::No) == TPrompter::Yes;
}

bool OpenAddress(const QString& target) {
  QString t = target.trimmed();
  if (t.isEmpty())
    return false;
  if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    t.prepend(QStringLiteral("http://"));
  // Resolved as the desktop would open it, so that the question names what would be opened.
  const QUrl url = QFileInfo::exists(t) ? QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath()) : QUrl::fromUserInput(t);
  if (!url.isValid() || url.isEmpty())
    return false;
  // An existing path has become a "file" URL by now, so local files are asked about too.
  if (!OpensWithoutQuestion(url) && !ConfirmUnusualAddress(url))
    return false;
  return ShellOpenUrl(url);
}
