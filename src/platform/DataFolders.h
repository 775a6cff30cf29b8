#pragma once
// Where the files that ship with the program live: <prefix>/share/jexarium/<name> for a program
// installed in <prefix>/bin. In the build tree the programs sit one folder deeper
// (build/src/shell) and the build gathers the same files in build/share/jexarium, so that
// layout is looked at second. Nothing of the build tree is ever baked into a program.
#include <QString>

// The folder `name` ("help", "example") for a program in `programFolder`: the installed
// place when it exists, else the build tree's, else the installed place.
QString SharedDataFolder(const QString& programFolder, const QString& name);
// The same for the running program (QCoreApplication::applicationDirPath()).
QString SharedDataFolder(const QString& name);
