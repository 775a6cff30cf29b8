#pragma once
// The per-user preference store: QSettings("Dorvane", "JEX"). Strings are stored as strings,
// integers as integers, under the value names the program has always used.
#include "SettingKeys.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

class TSettings {
public:
  TSettings();
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  bool ValueExists(const QString& name) const;
  QString ReadString(const QString& name, const QString& fallback = {}) const;
  // nullopt when the value is absent or does not hold a whole number.
  std::optional<int> ReadInteger(const QString& name) const;
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int value);
  void DeleteValue(const QString& name);
  QStringList ValueNames() const;
  // Pushes pending writes to disk now (the store also writes on destruction).
  void Flush();

private:
  std::unique_ptr<QSettings> Store;
};
