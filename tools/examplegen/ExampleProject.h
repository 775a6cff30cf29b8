#pragma once
// The example project "Wendrel.jex": planning a four-day trek across the Wendrel Fells. It is
// built through the model's own operations, so it is rebuilt whenever the stored format grows,
// and it makes its own pictures and its route card (PDF).
#include <QString>
#include <QStringList>

// Writes the project, its six data files, its pictures and its PDF into `folder` (created when
// missing). Returns the names of the files written. Throws std::exception on a failed write.
// Needs a QGuiApplication (fonts for the pictures and the PDF).
QStringList WriteExampleProject(const QString& folder);
