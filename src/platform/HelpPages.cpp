/*
 * Turns a help page path or a control's context number into an address and passes it to
 * ShellOpenUrl. The base address is read from the settings on each call, so a changed setting
 * counts at once, and a blank one gives way to the shipped folder. OpenHelpPage and
 * OpenHelpContents both go through HelpPageUrl; HelpContextPage just returns a path for a caller
 * to pass on.
 */
#include "HelpPages.h"

#include "DataFolders.h"
#include "Settings.h"
#include "ShellOpen.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#include <array>
#include <utility>

QString HelpFolder() { return SharedDataFolder(QStringLiteral("help")); }

QString HelpSiteAddress() {
  QString base = TSettings().ReadString(SettingNames::HelpSiteAddress).trimmed();
  if (base.isEmpty())
    base = QUrl::fromLocalFile(HelpFolder()).toString();
  // Resolving a relative path replaces what follows the last slash: without this, a base ending in
  // "site/help" would lead to "site/index.htm".
  if (!base.endsWith('/'))
    base += '/';
  return base;
}

QUrl HelpPageUrl(const QString& page) {
  const QUrl base(HelpSiteAddress());
  QString p = page;
  // Backslashes are turned first so that the loop strips leading ones too: "\html\sheets.htm"
  // becomes "html/sheets.htm".
  p.replace('\\', '/');
  while (p.startsWith('/'))
    p.remove(0, 1);
  if (p.isEmpty())
    p = QStringLiteral("index.htm");
  // Page paths are ours, but a relative resolve keeps a stray "../" or "//host" in a path
  // from leaving the help site.
  QUrl rel;
  rel.setPath(p);
  QUrl url = base.resolved(rel);
  // The slash that ends the base makes this a test for the whole folder name, so "help2/" does not
  // pass for "help/".
  if (!url.toString().startsWith(base.toString()))
    url = base.resolved(QUrl(QStringLiteral("index.htm")));
  return url;
}

bool OpenHelpPage(const QString& page) { return ShellOpenUrl(HelpPageUrl(page)); }

bool OpenHelpContents() { return OpenHelpPage(QStringLiteral("index.htm")); }

QString HelpContextPage(int context) {
  // Several numbers may share a page, but a number should stand here once, as the search stops at
  // its first entry.
  static constexpr std::array<std::pair<int, const char*>, 19> pages{{
      {1010, "index.htm"},
      {1040, "html/projects.htm"},
      {1050, "html/exportaproject.htm"},
      {1070, "html/autosaveandautobackup.htm"},
      {2046, "html/projects.htm"},
      {2063, "html/autosaveandautobackup.htm"},
      {2065, "html/createrelationtype.htm"},
      {2074, "html/sheets.htm"},
      {2075, "html/captureideas.htm"},
      {107, "html/captureideas.htm"},
      {2081, "html/windows.htm"},
      {2082, "html/windows.htm"},
      {2100, "html/about.htm"},
      {2106, "html/sheets.htm"},
      {2107, "html/search.htm"},
      {2108, "html/createrelationtype.htm"},
      {2123, "html/sheets.htm"},
      {2128, "html/changeanote.htm"},
      {2163, "index.htm"},
  }};
  for (const auto& [c, p] : pages)
    if (c == context)
      return QString::fromLatin1(p);
  return QStringLiteral("index.htm");
}

QString MakerWebAddress() { return TSettings().ReadString(SettingNames::MakerWebAddress).trimmed(); }
