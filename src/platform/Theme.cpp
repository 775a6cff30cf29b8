/*
 * Turns a theme into a palette for the whole application and remembers which one is in force.
 * CreateThemeMenu reads the stored name, applies it, and links each entry to ApplyTheme, which
 * sets the palette and stores the choice. The state is two function-local statics, the current
 * theme and the desktop's palette, so the application object must exist before the first
 * ApplyTheme.
 */
#include "Theme.h"

#include "Settings.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <optional>

namespace {
constexpr const char* ThemeSetting = SettingNames::Theme;

// The palette the desktop gave before any theme was set, for "System".
std::optional<QPalette>& DesktopPalette() {
  static std::optional<QPalette> palette;
  return palette;
}

TTheme& Current() {
  static TTheme theme = TTheme::System;
  return theme;
}
} // namespace

QString ThemeName(TTheme theme) {
  switch (theme) {
  case TTheme::Light:
    return QStringLiteral("Light");
  case TTheme::Dark:
    return QStringLiteral("Dark");
  case TTheme::System:
    break;
  }
  return QStringLiteral("System");
}

// The match is exact, so "dark" in lower case gives System, as an empty text does.
TTheme ThemeFromName(const QString& name) {
  if (name == QLatin1String("Light"))
    return TTheme::Light;
  if (name == QLatin1String("Dark"))
    return TTheme::Dark;
  return TTheme::System;
}

TTheme StoredTheme() { return ThemeFromName(TSettings().ReadString(QString::fromLatin1(ThemeSetting))); }

QPalette LightPalette() {
  // This constructor derives the other roles from the one button colour; the calls below fix those
  // that must not depend on it.
  QPalette p(QColor(0xef, 0xef, 0xef));
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::WindowText, Qt::black);
  p.setColor(QPalette::ButtonText, Qt::black);
  p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
  p.setColor(QPalette::ToolTipText, Qt::black);
  p.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x1a, 0x5f, 0xb4));
  p.setColor(QPalette::LinkVisited, QColor(0x61, 0x35, 0x83));
  p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
  // These come after the calls without a group, which set the role for all groups and would
  // overwrite the greyed colours.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x90));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
  return p;
}

QPalette DarkPalette() {
  const QColor window(0x2d, 0x2d, 0x2d);
  const QColor text(0xe8, 0xe8, 0xe8);
  const QColor dim(0x80, 0x80, 0x80);
  // The arguments are window text, button, light, dark, mid, text, bright text, base and window.
  // The shades follow the window colour: darker(160) divides its brightness by 1.6, so 45 becomes
  // about 28. Button and bright text are replaced below.
  QPalette p(text, window, window.lighter(150), window.darker(160), window.darker(120), text,
             text, QColor(0x1e, 0x1e, 0x1e), window);
  p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
  p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
  p.setColor(QPalette::ToolTipBase, QColor(0x3f, 0x3f, 0x36));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
  p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x97, 0xe8));
  p.setColor(QPalette::PlaceholderText, dim);
  p.setColor(QPalette::BrightText, QColor(0xff, 0x7b, 0x63));
  p.setColor(QPalette::Disabled, QPalette::Text, dim);
  p.setColor(QPalette::Disabled, QPalette::WindowText, dim);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, dim);
  p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
  return p;
}

QColor FrameInk(const QPalette& palette) {
  // The active colours: a disabled sample keeps a frame that can be seen.
  const QColor a = palette.color(QPalette::Active, QPalette::Window);
  const QColor b = palette.color(QPalette::Active, QPalette::WindowText);
  // With LightPalette this gives (239 + 0) / 2 = 119 for each channel, with DarkPalette (45 + 232)
  // / 2 = 138.
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

bool PaletteIsDark() { return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5; }

TTheme CurrentTheme() { return Current(); }

void ApplyTheme(TTheme theme, bool store) {
  // Taken once, before the first setPalette: on later calls the application's palette is already
  // one set here, and System would restore that instead of the desktop's.
  if (!DesktopPalette())
    DesktopPalette() = QApplication::palette();
  Current() = theme;
  switch (theme) {
  case TTheme::System:
    QApplication::setPalette(*DesktopPalette());
    break;
  case TTheme::Light:
    QApplication::setPalette(LightPalette());
    break;
  case TTheme::Dark:
    QApplication::setPalette(DarkPalette());
    break;
  }
  if (store) {
    TSettings s;
    s.WriteString(QString::fromLatin1(ThemeSetting), ThemeName(theme));
    s.Flush();
  }
}

QMenu* CreateThemeMenu(QWidget* parent) {
  auto* menu = new QMenu(QStringLiteral("&Theme"), parent);
  menu->setObjectName(QStringLiteral("MI_ViewTheme"));
  // An action group is exclusive by default, so checking one entry unchecks the others.
  auto* group = new QActionGroup(menu);
  const TTheme stored = StoredTheme();
  // Not stored, or merely making the menu would write "System" for a user who has never chosen a
  // theme.
  ApplyTheme(stored, false);
  const struct {
    TTheme Theme;
    const char* Text;
    const char* Name;
  } items[] = {{TTheme::System, "&System", "MI_ViewThemeSystem"},
               {TTheme::Light, "&Light", "MI_ViewThemeLight"},
               {TTheme::Dark, "&Dark", "MI_ViewThemeDark"}};
  for (const auto& item : items) {
    QAction* a = menu->addAction(QString::fromLatin1(item.Text));
    a->setObjectName(QString::fromLatin1(item.Name));
    a->setCheckable(true);
    a->setChecked(item.Theme == stored);
    group->addAction(a);
    const TTheme theme = item.Theme;
    // The theme is captured by value because the items array is gone when the user clicks. The
    // signal is triggered, which setChecked does not emit, so ticking the stored entry above
    // applies and stores nothing.
    QObject::connect(a, &QAction::triggered, a, [theme] { ApplyTheme(theme); });
  }
  return menu;
}
