#pragma once
// Opening files, web addresses and help pages with the desktop's default action.
#include <QString>

#include <functional>

class QUrl;

// A local path or an address with a scheme ("https:", "file:", "mailto:"...). False when the
// desktop refused or the target is empty; a target the desktop has no program for is reported
// to the user, so that nothing silently fails to happen.
bool ShellOpen(const QString& target);
bool ShellOpenUrl(const QUrl& url);
// The same without the report, for callers that say it in their own words.
bool ShellOpenQuietly(const QString& target);
bool ShellOpenUrlQuietly(const QUrl& url);
// The report: what could not be opened, and what the user can do about it.
QString NoProgramText(const QUrl& url);

// Tests replace the desktop with a recorder; an empty function restores the desktop.
using TShellOpener = std::function<bool(const QUrl&)>;
void SetShellOpener(TShellOpener opener);
