/*
 * Builds the menu action that switches the sheet draw style, and writes each later toggle to the
 * settings.
 */
#include "SmoothDrawing.h"

#include "Settings.h"
#include "SheetDrawStyle.h"

#include <QAction>

namespace {
constexpr const char* SmoothDrawingName = SettingNames::SmoothDrawing;

void Apply(bool smooth) { SetSheetDrawStyle(smooth ? TDrawStyle::Smooth : TDrawStyle::Classic); }
} // namespace

QAction* CreateSmoothDrawingAction(QObject* owner) {
  auto* a = new QAction(QStringLiteral("&Smooth drawing"), owner);
  a->setObjectName(QStringLiteral("MI_ViewSmoothDrawing"));
  a->setCheckable(true);
  const std::optional<int> stored = TSettings().ReadInteger(QString::fromLatin1(SmoothDrawingName));
  const bool smooth = !stored || *stored != 0;
  a->setChecked(smooth);
  Apply(smooth);
  // Connected only after setChecked, so the starting state is not written back as if the user had
  // chosen it; that is why Apply is called separately above.
  QObject::connect(a, &QAction::toggled, a, [](bool on) {
    TSettings s;
    s.WriteInteger(QString::fromLatin1(SmoothDrawingName), on ? 1 : 0);
    s.Flush();
    Apply(on);
  });
  return a;
}
