/*
 * Wraps one QSettings object for the per-user store and converts its values to strings and whole
 * numbers. Separate objects in one process see each other's changes, so a caller can make one just
 * for a single read.
 */
#include "Settings.h"

#include <QSettings>

TSettings::TSettings() : Store(std::make_unique<QSettings>(QStringLiteral("Dorvane"), QStringLiteral("JEX"))) {}

// Defined here, where QSettings is a complete type, which the unique_ptr needs to delete it.
TSettings::~TSettings() = default;

bool TSettings::ValueExists(const QString& name) const { return Store->contains(name); }

QString TSettings::ReadString(const QString& name, const QString& fallback) const {
  const QVariant v = Store->value(name);
  // The fallback is for an absent name; a stored empty string comes back empty.
  return v.isValid() ? v.toString() : fallback;
}

std::optional<int> TSettings::ReadInteger(const QString& name) const {
  const QVariant v = Store->value(name);
  if (!v.isValid())
    return std::nullopt;
  bool ok = false;
  // The INI back end hands integers back as text; trim so " 65" still counts.
  const int i = v.toString().trimmed().toInt(&ok);
  // Text such as "6.5" fails, and so does a number too big for int, such as "3000000000".
  if (!ok)
    return std::nullopt;
  return i;
}

void TSettings::WriteString(const QString& name, const QString& value) { Store->setValue(name, value); }

void TSettings::WriteInteger(const QString& name, int value) { Store->setValue(name, value); }

void TSettings::DeleteValue(const QString& name) { Store->remove(name); }

QStringList TSettings::ValueNames() const { return Store->childKeys(); }

void TSettings::Flush() { Store->sync(); }
