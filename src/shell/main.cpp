// jexdesk: the Jexarium desktop program.
#include "AllocatorPolicy.h"
#include "AppIcon.h"
#include "AppWindows.h"
#include "JEXMain.h"
#include "QtTranslations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {
void SetIdentity() {
  QCoreApplication::setOrganizationName(QStringLiteral("Dorvane"));
  QCoreApplication::setApplicationName(QStringLiteral("JEX"));
  QCoreApplication::setApplicationVersion(QStringLiteral(JEX_VERSION));
}

// Reads the command line without a display, so --help and --version work anywhere.
// Returns an exit code, or -1 to go on with `project` (empty: the last project).
int ParseCommandLine(int argc, char** argv, QString& project) {
  QCoreApplication core(argc, argv);
  SetIdentity();
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Jexarium: collect ideas as notes, place them on sheets and relate them."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("project"),
                               QStringLiteral("A project (.jex) to open instead of the last one."),
                               QStringLiteral("[FILE.jex]"));
  if (!parser.parse(core.arguments())) {
    std::fprintf(stderr, "jexdesk: %s\n", qPrintable(parser.errorText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("jexdesk %s\n", JEX_VERSION);
    return 0;
  }
  const QStringList args = parser.positionalArguments();
  if (args.size() > 1) {
    std::fprintf(stderr, "jexdesk: give at most one project\n");
    return 2;
  }
  if (!args.isEmpty()) {
    const QFileInfo file(args.first());
    if (!file.isFile()) {
      std::fprintf(stderr, "jexdesk: no such project: %s\n", qPrintable(args.first()));
      return 2;
    }
    project = file.absoluteFilePath();
  }
  return -1;
}
} // namespace

int main(int argc, char** argv) {
  QString project;
  if (const int rc = ParseCommandLine(argc, argv, project); rc >= 0)
    return rc;

  ApplyAllocatorPolicy();
  QApplication app(argc, argv);
  SetIdentity();
  // No display name: the desktop would append it to every window title.
  QGuiApplication::setDesktopFileName(QStringLiteral("jexarium"));
  QApplication::setWindowIcon(AppIcon());
  InstallQtTranslations();

  TJEXMain main;
  main.SetStartFile(project);
  CreateApplicationWindows(main);
  main.show();
  const int rc = app.exec();
  // The placement once more; the close itself has already been confirmed.
  main.StoreWindowSettings();
  return rc;
}
