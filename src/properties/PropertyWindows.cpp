/*
 * Keeps one factory per window kind and the main window's hooks, and goes over the open floating
 * windows to close them. Kinds index the factory array directly, so Count itself is not a valid
 * kind.
 */
#include "PropertyWindows.h"

#include "PropertyForm.h"

#include <QApplication>

#include <array>

namespace {
std::array<TPropertyFactory, static_cast<int>(TPropertyKind::Count)>& Factories() {
  // Built on first use, so registering works even from a static initialiser in another source
  // file.
  static std::array<TPropertyFactory, static_cast<int>(TPropertyKind::Count)> factories;
  return factories;
}
} // namespace

void RegisterPropertyWindow(TPropertyKind kind, TPropertyFactory factory) {
  Factories()[static_cast<int>(kind)] = std::move(factory);
}

bool PropertyWindowRegistered(TPropertyKind kind) {
  return static_cast<bool>(Factories()[static_cast<int>(kind)]);
}

TPropertyFrm* CreatePropertyWindow(TPropertyKind kind, QWidget* parent) {
  const TPropertyFactory& f = Factories()[static_cast<int>(kind)];
  return f ? f(parent) : nullptr;
}

TPropertyServices& PropertyServices() {
  static TPropertyServices services;
  return services;
}

void RefreshSheetWindows() {
  if (PropertyServices().RefreshSheetWindows)
    PropertyServices().RefreshSheetWindows();
}

void CloseFloatingPropertyWindows() {
  // topLevelWidgets returns a copy of the list, and deleteLater keeps the pointers in it valid
  // until the loop is over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TPropertyFrm*>(w); window && window->IsFloating()) {
      window->close(); // its close handler still stores into the live project
      if (qobject_cast<TPropertyFrm*>(window->parentWidget()))
        window->deleteLater();
    }
}

void CloseWindowsOfGoneItems() {
  // Windows closed earlier are hidden but may still exist; they are passed over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<TPropertyFrm*>(w); window && window->IsFloating() && window->isVisible())
      window->DropGoneItem();
}
