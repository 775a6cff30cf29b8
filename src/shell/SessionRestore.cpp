#include "SessionRestore.h"

#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "Settings.h"
#include "ShellText.h"
#include "WindowLinks.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace {
constexpr const char* ProjectKey = SettingNames::SessionProject;
constexpr const char* SheetsKey = SettingNames::SessionSheets;
constexpr const char* FocusKey = SettingNames::SessionFocus;

// One line per open sheet: "index<TAB>zoom<TAB>horz<TAB>vert<TAB>caption".
struct TSessionSheet {
  int Index = -1;
  int Zoom = 100;
  QPoint Scroll;
  QString Caption;
};

QString Line(const TSessionSheet& s) {
  return QStringLiteral("%1\t%2\t%3\t%4\t%5").arg(s.Index).arg(s.Zoom).arg(s.Scroll.x()).arg(s.Scroll.y()).arg(s.Caption);
}

std::optional<TSessionSheet> ParseLine(const QString& line) {
  const QStringList f = line.split(QLatin1Char('\t'));
  if (f.size() < 5)
    return std::nullopt;
  TSessionSheet s;
  bool ok[4] = {};
  s.Index = f[0].toInt(&ok[0]);
  s.Zoom = f[1].toInt(&ok[1]);
  s.Scroll = QPoint(f[2].toInt(&ok[2]), f[3].toInt(&ok[3]));
  s.Caption = f.mid(4).join(QLatin1Char('\t'));
  if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || s.Zoom <= 0)
    return std::nullopt;
  return s;
}

int SheetIndex(const TContainer& project, const TSheetItem* sheet) {
  for (int i = 0; i < project.SheetCount(); ++i)
    if (project.Sheet(i) == sheet)
      return i;
  return -1;
}

// The sheet at its place when it still has its caption there, else the first of that caption.
TSheetItem* FindSheet(const TContainer& project, const TSessionSheet& s) {
  if (s.Index >= 0 && s.Index < project.SheetCount() && FromModel(project.Sheet(s.Index)->Caption()) == s.Caption)
    return project.Sheet(s.Index);
  for (int i = 0; i < project.SheetCount(); ++i)
    if (FromModel(project.Sheet(i)->Caption()) == s.Caption)
      return project.Sheet(i);
  return nullptr;
}

// The project's header on disk; empty for one that has never been saved.
QString ProjectOf(const TJEXMain& main) {
  const QFileInfo header(PathFromModel(main.Project().FileName()));
  return header.isFile() ? header.absoluteFilePath() : QString();
}
} // namespace

void StoreSession(TJEXMain& main) {
  TSettings settings;
  const QString project = ProjectOf(main);
  QStringList lines;
  int focus = -1;
  // The current one, also while the main window is already hidden by the close.
  QMdiSubWindow* active = main.MdiArea()->currentSubWindow();
  for (QMdiSubWindow* sub : main.MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    auto* link = dynamic_cast<TSheetWindowLink*>(sub->widget());
    if (!link || !link->Sheet() || sub->isHidden())
      continue;
    const int index = SheetIndex(main.Project(), link->Sheet());
    if (index < 0)
      continue;
    if (sub == active)
      focus = int(lines.size());
    lines << Line({index, link->Sheet()->Zoom(), link->ScrollPosition(), FromModel(link->Sheet()->Caption())});
  }
  // A project without a name of its own cannot be found again.
  if (project.isEmpty())
    lines.clear();
  settings.WriteString(QString::fromLatin1(ProjectKey), project);
  settings.WriteString(QString::fromLatin1(SheetsKey), lines.join(QLatin1Char('\n')));
  settings.WriteInteger(QString::fromLatin1(FocusKey), lines.isEmpty() ? -1 : focus);
}

void RestoreSession(TJEXMain& main) {
  const TSettings settings;
  const QString project = ProjectOf(main);
  if (project.isEmpty() || settings.ReadString(QString::fromLatin1(ProjectKey)) != project ||
      !main.ShellWindows().OpenSheet)
    return;
  const int focus = settings.ReadInteger(QString::fromLatin1(FocusKey)).value_or(-1);
  const QStringList lines = settings.ReadString(QString::fromLatin1(SheetsKey)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  struct TOpened {
    QPointer<QWidget> Window;
    TSheetWindowLink* Link;
    QPoint Scroll;
  };
  QList<TOpened> opened;
  QPointer<QWidget> focused;
  // A zoom is kept in its sheet; coming back to where the user was is no change of the project.
  const bool wasModified = main.Project().IsModified();
  for (int i = 0; i < lines.size(); ++i) {
    const auto s = ParseLine(lines[i]);
    TSheetItem* sheet = s ? FindSheet(main.Project(), *s) : nullptr;
    if (!sheet)
      continue;
    main.ShellWindows().OpenSheet(sheet);
    for (TSheetWindowLink* link : main.SheetWindows())
      if (link->Sheet() == sheet) {
        if (link->Sheet()->Zoom() != s->Zoom)
          link->SetZoom(s->Zoom);
        opened.append({link->Window(), link, s->Scroll});
        if (i == focus)
          focused = link->Window();
        break;
      }
  }
  if (!wasModified)
    main.Project().SetModified(false);
  // Scrolled once the windows have their sizes (the scroll range depends on them).
  QPointer<TJEXMain> guard(&main);
  QTimer::singleShot(0, &main, [guard, opened, focused] {
    if (!guard)
      return;
    for (const TOpened& o : opened)
      if (o.Window)
        o.Link->ScrollToPosition(o.Scroll);
    if (!focused) {
      // The navigator had the focus.
      if (TNavigatorLink* nav = guard->Navigator())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(nav->Window()->parentWidget()))
          guard->MdiArea()->setActiveSubWindow(sub);
      return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(focused->parentWidget()))
      guard->MdiArea()->setActiveSubWindow(sub);
    focused->setFocus(Qt::OtherFocusReason);
  });
}
