// jexicongen FOLDER SIZE...: writes FOLDER/<SIZE>x<SIZE>/apps/jexarium.png for each size, the
// layout of an icon theme.
#include "AppIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  // Must come before arguments(), since Qt takes out the options it handles itself, such as
  // -platform.
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: jexicongen FOLDER SIZE...\n");
    return 2;
  }
  // Sizes are checked one by one, so a bad one stops the run but leaves earlier icons on disk.
  for (const QString& s : args.mid(2)) {
    bool ok = false;
    const int size = s.toInt(&ok);
    if (!ok || size < 8 || size > 1024) {
      std::fprintf(stderr, "jexicongen: bad size %s\n", qPrintable(s));
      return 2;
    }
    // Both %2 marks take the size: "out" and 48 give out/48x48/apps.
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
    // mkpath also succeeds when the folder exists, so reruns work.
    if (!QDir().mkpath(folder) ||
        !AppIconImage(size).save(folder + QStringLiteral("/jexarium.png"))) {
      std::fprintf(stderr, "jexicongen: cannot write in %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
