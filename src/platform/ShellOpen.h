#pragma once
// Opening files, web addresses and help pages with the desktop's default action.
#include <QString>

#include <functional>

class QUrl;

// A local path or an address with a scheme ("https:", "file:", "mailto:"...). False when the
// desktop refused or the target is empty.
bool ShellOpen(const QString& target);
bool ShellOpenUrl(const QUrl& url);

// Tests replace the desktop with a recorder; an empty function restores the desktop.
using TShellOpener = std::function<bool(const QUrl&)>;
void SetShellOpener(TShellOpener opener);
