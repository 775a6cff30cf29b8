#pragma once
// The recent-projects list: newest first, paths compared exactly as the file system does, kept in the
// settings store as "MRU1", "MRU2", ... and shown as entries of a parent menu.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QSettings;

// An entry of the list in its parent menu; Tag is the entry's index.
class TMRUMenuItem : public QAction {
  Q_OBJECT
public:
  using QAction::QAction;
  int Tag = 0;
};

class TadpMRU : public QObject {
  Q_OBJECT
public:
  using TMRUClickEvent = std::function<void(QObject* sender, const QString& fileName)>;

  explicit TadpMRU(QObject* owner = nullptr);
  // Writes the list to the store, once per run of the program.
  ~TadpMRU() override;

  void AddFile(const QString& path);
  // Takes an entry off the list (a project that is gone).
  void RemoveFile(const QString& path);
  void LoadItems();
  void SaveItems();
  void BuildMenu();
  void ClearMenu();

  quint32 MaxItems() const { return FMaxItems; }
  void SetMaxItems(quint32 value);
  bool ShowFullPath() const { return FShowFullPath; }
  void SetShowFullPath(bool value);
  QString RegistryPath() const { return FRegistryPath; }
  void SetRegistryPath(const QString& path);
  QMenu* ParentMenuItem() const { return FParent; }
  void SetParentMenuItem(QMenu* menu);

  TMRUClickEvent OnClick;
  const QStringList& Entries() const { return FEntries; }

  // The menu caption of an entry: the path, or its file name only, with every "&" doubled.
  static QString MenuCaption(const QString& entry, bool fullPath);

private:
  void ItemClicked();
  std::unique_ptr<QSettings> OpenStore() const;

  QStringList FEntries;
  quint32 FMaxItems = 4;
  bool FShowFullPath = true;
  QString FRegistryPath;
  QPointer<QMenu> FParent;
};
