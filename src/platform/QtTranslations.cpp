/*
 * Loads the Qt base translations and hands them to the running application, which keeps them as a
 * child object.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslations(const QLocale& locale, const QString& folder) {
  auto* app = QCoreApplication::instance();
  if (!app)
    return nullptr;
  const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  auto* translator = new QTranslator(app);
  // "qtbase_de_AT.qm", then "qtbase_de.qm", for each of the locale's languages in turn.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), dir) ||
      !QCoreApplication::installTranslator(translator)) {
    // The application is already its parent, so without this delete a failed translator would stay
    // until exit.
    delete translator;
    return nullptr;
  }
  return translator;
}
