/*
 * Keeps a list of paths in FEntries, newest first, and mirrors it to the parent menu and a
 * QSettings store. Setting the registry path loads the stored list, and the destructor writes it
 * back. Menu items hold an index into FEntries rather than a path, so a change to the list has to
 * be followed by BuildMenu. LoadItems reads no more than FMaxItems names, so a larger limit must
 * be set before the path.
 */
#include "adpMRU.h"

#include "SettingKeys.h"

#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>

namespace {
const QString ValuePrefix = QString::fromLatin1(SettingNames::RecentProjectPrefix);
}

TadpMRU::TadpMRU(QObject* owner) : QObject(owner) {}

TadpMRU::~TadpMRU() {
  if (!FRegistryPath.isEmpty())
    SaveItems();
}

// With "\Software\Maker\Program" the organisation is Maker and the application Program. Further
// parts are joined to the application with "/", and a lone part serves as both. Null when nothing
// is left after "Software".
std::unique_ptr<QSettings> TadpMRU::OpenStore() const {
  // A key path "\Software\<maker>\<program>" names the maker's and program's settings store.
  QStringList parts = QString(FRegistryPath).replace('/', '\\').split('\\', Qt::SkipEmptyParts);
  if (!parts.isEmpty() && parts.first().compare(QStringLiteral("Software"), Qt::CaseInsensitive) == 0)
    parts.removeFirst();
  if (parts.isEmpty())
    return nullptr;
  const QString organisation = parts.takeFirst();
  const QString application = parts.isEmpty() ? organisation : parts.join('/');
  return std::make_unique<QSettings>(organisation, application);
}

void TadpMRU::AddFile(const QString& path) {
  if (path.isEmpty())
    return;
  // Runs backwards so that a removal does not shift entries still to be looked at.
  for (qsizetype i = FEntries.size() - 1; i >= 0; --i)
    if (FEntries.at(i) == path)
      FEntries.removeAt(i);
  FEntries.prepend(path);
  // With a limit of 4, a fifth entry puts the oldest at index 4, which is dropped.
  while (quint32(FEntries.size()) > FMaxItems)
    FEntries.removeAt(FMaxItems);
  BuildMenu();
}

void TadpMRU::RemoveFile(const QString& path) {
  if (FEntries.removeAll(path) > 0)
    BuildMenu();
}

void TadpMRU::LoadItems() {
  auto store = OpenStore();
  if (!store || !QFileInfo::exists(store->fileName()))
    return;
  FEntries.clear();
  // Gaps are skipped: MRU1 and MRU3 give two entries, which the next save numbers 1 and 2. The
  // fixed bound keeps a huge limit from probing millions of names.
  for (quint32 i = 1; i <= FMaxItems && i < 1000; ++i) {
    const QString name = ValuePrefix + QString::number(i);
    if (store->contains(name))
      FEntries.append(store->value(name).toString());
  }
  BuildMenu();
}

void TadpMRU::SaveItems() {
  auto store = OpenStore();
  if (!store)
    return;
  // Every old "MRU<n>" goes, not only those up to the first gap: a value left behind would
  // bring a removed entry back at the next start.
  static const QRegularExpression numbered(QStringLiteral("^MRU[0-9]+$"), QRegularExpression::CaseInsensitiveOption);
  for (const QString& key : store->childKeys())
    if (numbered.match(key).hasMatch())
      store->remove(key);
  for (qsizetype i = 0; i < FEntries.size(); ++i)
    store->setValue(ValuePrefix + QString::number(i + 1), FEntries.at(i));
  store->sync();
}

QString TadpMRU::MenuCaption(const QString& entry, bool fullPath) {
  // Backslashes become slashes first so that QFileInfo finds the file name: "C:\work\a&b.jex"
  // gives "a&&b.jex". A single "&" would mark a shortcut key.
  QString caption = fullPath ? entry : QFileInfo(QString(entry).replace('\\', '/')).fileName();
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return caption;
}

void TadpMRU::BuildMenu() {
  if (!FParent)
    return;
  ClearMenu();
  for (qsizetype i = 0; i < FEntries.size(); ++i) {
    auto* item = new TMRUMenuItem(MenuCaption(FEntries.at(i), FShowFullPath), this);
    item->Tag = int(i);
    connect(item, &QAction::triggered, this, &TadpMRU::ItemClicked);
    FParent->addAction(item);
  }
}

void TadpMRU::ClearMenu() {
  if (!FParent)
    return;
  const QList<QAction*> actions = FParent->actions();
  // Goes by item type, so the menu's other actions stay.
  for (qsizetype i = actions.size() - 1; i >= 0; --i)
    if (auto* item = qobject_cast<TMRUMenuItem*>(actions.at(i))) {
      FParent->removeAction(item);
      delete item;
    }
}

void TadpMRU::ItemClicked() {
  auto* item = qobject_cast<TMRUMenuItem*>(sender());
  if (!OnClick || !item || item->parent() != this || item->Tag < 0 || item->Tag >= FEntries.size())
    return;
  // Copy: the handler may change the list.
  const QString entry = FEntries.at(item->Tag);
  OnClick(this, entry);
}

void TadpMRU::SetMaxItems(quint32 value) {
  if (value == FMaxItems)
    return;
  if (value == 0) {
    FMaxItems = 1;
    return;
  }
  if (value > 2147483647u) {
    FMaxItems = 2147483646u;
    return;
  }
  FMaxItems = value;
  bool cut = false;
  while (quint32(FEntries.size()) > FMaxItems) {
    FEntries.removeLast();
    cut = true;
  }
  if (cut)
    BuildMenu();
}

void TadpMRU::SetShowFullPath(bool value) {
  if (value == FShowFullPath)
    return;
  FShowFullPath = value;
  BuildMenu();
}

void TadpMRU::SetRegistryPath(const QString& path) {
  if (path == FRegistryPath)
    return;
  FRegistryPath = path;
  LoadItems();
}

void TadpMRU::SetParentMenuItem(QMenu* menu) {
  if (menu == FParent)
    return;
  // Must run while FParent is still the old menu, or its entries would stay there.
  ClearMenu();
  FParent = menu;
  BuildMenu();
}
