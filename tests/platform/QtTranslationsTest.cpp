// Qt's own dialog texts follow the desktop's language where Debian has a translation for it.
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(QtTranslations, QtsOwnButtonsAreTranslatedForTheDesktopsLanguage) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QDir(dir).exists(QStringLiteral("qtbase_de.qm")))
    GTEST_SKIP() << "Qt's translations are not installed";
  const struct {
    const char* Locale;
    bool Loaded;
    const char* Cancel; // QPlatformTheme's "Cancel" as the user reads it
  } cases[] = {
      {"de_DE", true, "Abbrechen"},
      {"de_AT", true, "Abbrechen"}, // the language's file serves every country
      {"fr_FR", true, "Annuler"},
      {"en_US", false, "Cancel"}, // English needs none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    QTranslator* t = InstallQtTranslations(QLocale(QString::fromLatin1(c.Locale)));
    EXPECT_EQ(t != nullptr, c.Loaded);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.Cancel));
    if (t) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
}

TEST(QtTranslations, AFolderWithoutTranslationsInstallsNothing) {
  const QString empty = QDir::temp().filePath(QStringLiteral("jex-no-translations"));
  QDir().mkpath(empty);
  EXPECT_EQ(InstallQtTranslations(QLocale(QStringLiteral("de_DE")), empty), nullptr);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
