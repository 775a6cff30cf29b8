#pragma once
// File names made from captions for a folder other programs read: never a path (no separators,
// no "." or ".."), nothing a file system or a Markdown link refuses, no device names that
// Windows keeps for itself, not too long, and unique in the folder regardless of letter case.
#include <QHash>
#include <QString>

// A caption as a base name (without suffix); `fallback` when nothing usable is left.
QString SafeBaseName(const QString& caption, const QString& fallback);

// Hands out names that do not collide: "Plan", "Plan (2)", ... compared without letter case,
// each with its suffix (".md").
class TUniqueNames {
public:
  QString Take(const QString& base, const QString& suffix);

private:
  QHash<QString, int> FTaken;
};
