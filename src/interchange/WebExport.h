#pragma once
// The project as plain web pages in a folder, to read in any browser straight from the disk
// (no script, no server):
//   index.html             the project's sheets and notes, each a link to its page
//   style.css              one small style sheet for every page
//   sheets/NAME.html       a sheet's description and picture; each note box on the picture is
//                          a link to its note's page (an image map over the SVG picture), an
//                          aggregation note's box a link to the sheet it stands for
//   sheets/NAME.svg        the picture, as the sheet window draws it at 100 %
//   notes/NAME.html        a note's text, the sheets it is on, its attachments and its
//                          relations (links to the related notes' pages)
//   notes/pictures/...     the pictures inside note texts
// File names come from the captions with everything but letters, digits, '-' and '_' replaced,
// shortened, never a device name, and made unique ignoring case; nothing is written outside
// the folder. Links in texts and attachments keep only harmless schemes (no "javascript:").
//
// The pages are built in a new folder beside the target and put in its place only when all
// were written: a failure leaves the target as it was.
#include <QString>

class TContainer;

enum class TWebFolderState {
  Missing,    // does not exist: it is made
  Empty,      // an empty folder: it is filled
  WebExport,  // an earlier web export (its index.html says so): replaced only when asked to
  Other,      // holds other files: never replaced
};
TWebFolderState WebFolderState(const QString& folder);

struct TWebExportResult {
  int Sheets = 0;
  int Notes = 0;
  int Files = 0;
};

// Throws EInterchange with the message to show: the folder holds other files, or is an earlier
// export and replace is false, or a file cannot be written.
TWebExportResult ExportWebPages(TContainer& project, const QString& folder, bool replace);

// A caption as a file name (without extension) as described above, before making it unique.
QString WebSafeName(const QString& caption, const QString& fallback);
