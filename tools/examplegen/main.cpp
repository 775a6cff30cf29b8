// jexexamplegen FOLDER: writes the example project with its pictures and route card into FOLDER.
#include "ExampleProject.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 2 || args[1].startsWith('-')) {
    std::fprintf(stderr, "usage: jexexamplegen FOLDER\n");
    return 2;
  }
  try {
    for (const QString& f : WriteExampleProject(args[1]))
      std::printf("%s\n", qPrintable(f));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jexexamplegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
