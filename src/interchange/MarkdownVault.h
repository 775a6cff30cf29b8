#pragma once
// A project as a folder of Markdown notes, the way note-taking programs keep them, and such a
// folder as part of a project.
//
// Out: one "<caption>.md" per note: YAML front matter (caption, kind, colour, size, the sheets
// it sits on, its id, its picture and logo), its text as Markdown (pictures in the text copied
// to "attachments/"), a "## Relations" section with a line "- leads to [[Other note]]" per link
// leaving it (" on [[Sheet.canvas|Sheet]]" when the link is not drawn on its sheet's canvas) and
// an "## Attachments" section (files copied to "attachments/", web addresses linked). One
// "<sheet>.canvas" per sheet whose file nodes point at the notes' files and whose edges are
// the sheet's links. Nothing is written outside the folder, whatever the captions say.
//
// In: every ".md" below the folder a note, every ".canvas" a sheet with its notes placed; the
// Relations lines, the wiki links ([[Note]]) and relative links ([text](Note.md)) between
// notes links ("leads to" unless a Relations line names the type). Notes on no canvas are not
// placed. Everything is read and checked before the project is touched, so a refused folder
// leaves it as it was.
#include <QString>
#include <QStringList>

class TContainer;

struct TVaultExport {
  int Notes = 0;
  int Sheets = 0;
  int Files = 0;          // attachments and pictures copied
  QStringList Missing;    // attached files that were not there to copy (linked by their path)
  QString Message() const;
};

// Whether the folder exists and holds anything: an export there asks first (the command line
// refuses).
bool VaultFolderHoldsFiles(const QString& folder);

// Throws EInterchange naming the file and what is wrong. Every file is written aside and only
// replaces its old self once all are written and flushed, so a failure leaves the folder as it was.
TVaultExport ExportMarkdownVault(TContainer& project, const QString& folder);

struct TVaultImport {
  int Notes = 0;
  int Sheets = 0;
  int Links = 0;
  int Attachments = 0;
  QStringList Problems;  // "file: what was passed over"
  QString Message() const;
};

// Limits past which a folder or a file is refused rather than read.
constexpr qint64 VaultMaxNoteBytes = 8LL * 1024 * 1024;
constexpr int VaultMaxFiles = 200'000;
constexpr int VaultMaxDepth = 32;

// Throws EInterchange (the project unchanged) for a folder that is not there, too many files, or
// a file that is too large, not text or a damaged canvas.
TVaultImport ImportMarkdownVault(TContainer& project, const QString& folder);
