#include "VaultNames.h"

#include <QStringList>

namespace {
// Bytes of a name's UTF-8 form that file systems keep (255), less room for " (12345)" and a suffix.
constexpr int MaxNameBytes = 200;

bool IsDeviceName(const QString& base) {
  // Windows refuses these as file names with any suffix ("nul.md", "COM1.txt").
  static const QStringList devices = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                      QStringLiteral("nul"), QStringLiteral("conin$"), QStringLiteral("conout$")};
  const QString stem = base.section(QLatin1Char('.'), 0, 0).trimmed().toLower();
  if (devices.contains(stem))
    return true;
  if (stem.size() == 4 && (stem.startsWith(QLatin1String("com")) || stem.startsWith(QLatin1String("lpt"))))
    return stem[3] >= QLatin1Char('0') && stem[3] <= QLatin1Char('9');
  return false;
}
} // namespace

QString SafeBaseName(const QString& caption, const QString& fallback) {
  QString name;
  name.reserve(caption.size());
  for (const QChar c : caption) {
    // Separators and what Windows refuses, and what ends a wiki link or a link target early.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|[]#^").contains(c))
      name += QLatin1Char('_');
    else if (c.isSpace())
      name += QLatin1Char(' ');
    else
      name += c;
  }
  name = name.simplified();
  // No hidden files, and no name Windows trims ("x." or "x ").
  while (name.startsWith(QLatin1Char('.')))
    name.remove(0, 1);
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
    name.chop(1);
  while (name.toUtf8().size() > MaxNameBytes) {
    name.chop(1);
    if (!name.isEmpty() && name.back().isHighSurrogate())
      name.chop(1);
  }
  name = name.trimmed();
  while (name.endsWith(QLatin1Char('.')))
    name.chop(1);
  if (name.isEmpty())
    name = fallback;
  if (IsDeviceName(name))
    name.prepend(QLatin1Char('_'));
  return name;
}

QString TUniqueNames::Take(const QString& base, const QString& suffix) {
  QString name = base + suffix;
  int& n = FTaken[name.toLower()];
  if (n++ == 0)
    return name;
  // "Plan (2).md" might be a caption of its own: count on until a free one.
  for (int k = n;; ++k) {
    name = QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(suffix);
    int& m = FTaken[name.toLower()];
    if (m == 0) {
      m = 1;
      n = k;
      return name;
    }
  }
}
