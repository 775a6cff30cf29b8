#pragma once
// Qt's own texts (the buttons of message boxes, the file, colour and print dialogs) in the
// desktop's language, from Debian's Qt translations; the program's own texts stay as written.
#include <QLocale>
#include <QString>

class QTranslator;

// Loads Qt's translation for the locale from the folder (Qt's own translations folder unless
// given) and installs it on the application; null when there is none for that language (English,
// or the translations not installed). The translator belongs to the application.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system(), const QString& folder = {});
