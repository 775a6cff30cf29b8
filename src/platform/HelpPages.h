#pragma once
// The help pages ship with the program (share/jexarium/help, see DataFolders.h). Windows open a
// page by its path under the help site, whose base address is a setting so that a site on
// the web can take the place of the local pages.
#include <QString>

class QUrl;

// Folder of the shipped pages.
QString HelpFolder();
// Base address of the help site, ending in '/': the setting "HelpSiteAddress", else the
// shipped pages.
QString HelpSiteAddress();
// The address of a page such as "html/overlap.htm"; "" gives the index page.
QUrl HelpPageUrl(const QString& page);
bool OpenHelpPage(const QString& page);
// The help contents ("index.htm").
bool OpenHelpContents();
// The page that explains the control with this help context number ("index.htm" when none does).
QString HelpContextPage(int context);

// The maker's web address shown and opened by the About box: the setting "MakerWebAddress";
// empty when none is set (the box then shows no address at all).
QString MakerWebAddress();
