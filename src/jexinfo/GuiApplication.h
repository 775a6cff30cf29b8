#pragma once
// Text documents, fonts and pictures need a GUI application; jexinfo needs no display for them.
#include <QGuiApplication>
#include <memory>

// A GUI application on the offscreen platform (unless QT_QPA_PLATFORM names another), or null
// when the process already has one.
inline std::unique_ptr<QGuiApplication> MakeGuiApplication() {
  if (QGuiApplication::instance())
    return nullptr;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "jexinfo";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}
