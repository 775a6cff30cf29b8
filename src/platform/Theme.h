#pragma once
// The program's colour scheme: the desktop's own ("System"), or Light or Dark whatever the
// desktop says. The choice is kept in the settings under "Theme" and set on the application's
// palette; what the program paints itself takes its colours from that palette.
#include <QString>

class QColor;
class QMenu;
class QPalette;
class QWidget;

enum class TTheme { System, Light, Dark };

// The settings' value of a theme and back; an unknown value is the system's.
QString ThemeName(TTheme theme);
TTheme ThemeFromName(const QString& name);

TTheme StoredTheme();
// Sets the application's palette for the theme (the first call keeps the desktop's palette for
// System) and stores the choice.
void ApplyTheme(TTheme theme, bool store = true);
TTheme CurrentTheme();

QPalette LightPalette();
QPalette DarkPalette();
// True when the application's palette has a dark window colour.
bool PaletteIsDark();
// The colour of a frame the program draws round a colour sample: half-way between the window
// and its text, so that it stands out from the window and from a light or dark sample alike
// (the palette's own frame shades almost vanish on a dark window).
QColor FrameInk(const QPalette& palette);

// View > "&Theme" with "&System", "&Light" and "&Dark", one checked; choosing one applies and
// stores it. The stored theme is applied when the menu is made.
QMenu* CreateThemeMenu(QWidget* parent);
