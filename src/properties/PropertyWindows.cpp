#include "PropertyWindows.h"

#include "PropertyForm.h"

#include <array>

namespace {
std::array<TPropertyFactory, static_cast<int>(TPropertyKind::Count)>& Factories() {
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
