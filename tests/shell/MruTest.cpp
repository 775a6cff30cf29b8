#include "ShellTestSupport.h"
#include "adpMRU.h"

#include <QMenu>
#include <QSettings>

namespace {
const QString Key = QStringLiteral("\\Software\\Dorvane\\JEX");

class MruTest : public ShellTest {
protected:
  static QStringList Captions(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
      out << a->text();
    return out;
  }
  static QStringList StoredValues() {
    QSettings s("Dorvane", "JEX");
    QStringList out;
    for (const QString& k : s.childKeys())
      if (k.startsWith("MRU"))
        out << k + "=" + s.value(k).toString();
    out.sort();
    return out;
  }
};
} // namespace

TEST_F(MruTest, NewestFirstWithoutDuplicatesAndAtMostFour) {
  QMenu menu;
  QAction* other = menu.addAction("Other item");
  TadpMRU mru;
  mru.SetParentMenuItem(&menu);
  for (const char* f : {"/p/a.jex", "/p/b.jex", "/p/c.jex", "/p/d.jex"})
    mru.AddFile(f);
  // The same path again moves to the top.
  mru.AddFile("/p/b.jex");
  EXPECT_EQ(mru.Entries(), QStringList({"/p/b.jex", "/p/d.jex", "/p/c.jex", "/p/a.jex"}));
  // Another letter case is another file here.
  mru.AddFile("/P/B.jex");
  EXPECT_EQ(mru.Entries(), QStringList({"/P/B.jex", "/p/b.jex", "/p/d.jex", "/p/c.jex"}));
  mru.AddFile("");
  EXPECT_EQ(mru.Entries().size(), 4);
  // The entries follow the menu's own items, which stay.
  EXPECT_EQ(Captions(menu), QStringList({"Other item", "/P/B.jex", "/p/b.jex", "/p/d.jex", "/p/c.jex"}));
  // A project that is gone leaves the list and the menu.
  mru.RemoveFile("/p/d.jex");
  EXPECT_EQ(mru.Entries(), QStringList({"/P/B.jex", "/p/b.jex", "/p/c.jex"}));
  EXPECT_EQ(Captions(menu), QStringList({"Other item", "/P/B.jex", "/p/b.jex", "/p/c.jex"}));
  EXPECT_EQ(menu.actions().first(), other);
}

TEST_F(MruTest, MenuCaptionsDoubleAmpersandsAndMayShowOnlyFileNames) {
  QMenu menu;
  TadpMRU mru;
  mru.SetParentMenuItem(&menu);
  mru.AddFile("/one/R&D plan.jex");
  mru.AddFile("/two/R&D plan.jex");
  EXPECT_EQ(Captions(menu), QStringList({"/two/R&&D plan.jex", "/one/R&&D plan.jex"}));
  mru.SetShowFullPath(false);
  EXPECT_EQ(Captions(menu), QStringList({"R&&D plan.jex", "R&&D plan.jex"}));

  // Same captions, but each entry opens its own path.
  QStringList chosen;
  mru.OnClick = [&](QObject*, const QString& f) { chosen << f; };
  menu.actions().at(1)->trigger();
  menu.actions().at(0)->trigger();
  EXPECT_EQ(chosen, QStringList({"/one/R&D plan.jex", "/two/R&D plan.jex"}));
}

TEST_F(MruTest, ListSurvivesARestartAndStaleValuesAreRemoved) {
  {
    QSettings s("Dorvane", "JEX");
    s.setValue("MRU1", "/p/one.jex");
    s.setValue("MRU3", "/p/three.jex");
    s.setValue("MRU7", "/p/seven.jex");
    s.setValue("LastProject", "/p/one.jex");
  }
  {
    TadpMRU mru;
    mru.SetRegistryPath(Key);
    // The gap at 2 is skipped; only numbers up to MaxItems are read.
    EXPECT_EQ(mru.Entries(), QStringList({"/p/one.jex", "/p/three.jex"}));
    mru.AddFile("/p/new.jex");
  } // saved when destroyed
  EXPECT_EQ(StoredValues(), QStringList({"MRU1=/p/new.jex", "MRU2=/p/one.jex", "MRU3=/p/three.jex"}));
  EXPECT_EQ(QSettings("Dorvane", "JEX").value("LastProject").toString(), "/p/one.jex");

  {
    TadpMRU mru;
    mru.SetRegistryPath(Key);
    EXPECT_EQ(mru.Entries(), QStringList({"/p/new.jex", "/p/one.jex", "/p/three.jex"}));
    mru.SetMaxItems(1);
    EXPECT_EQ(mru.Entries(), QStringList({"/p/new.jex"}));
  }
  // No value from the longer list is left to come back at the next start.
  EXPECT_EQ(StoredValues(), QStringList({"MRU1=/p/new.jex"}));
}

TEST_F(MruTest, MaxItemsLimits) {
  TadpMRU mru;
  for (const char* f : {"/a", "/b", "/c"})
    mru.AddFile(f);
  struct Case {
    quint32 Set;
    quint32 Expected;
    int EntriesLeft;
  } cases[] = {
      {0, 1, 3},                      // 0 becomes 1 and cuts nothing
      {4294967295u, 2147483646u, 3},  // above the signed range: the largest kept
      {2, 2, 2},                      // cuts the oldest
  };
  for (const Case& c : cases) {
    mru.SetMaxItems(c.Set);
    EXPECT_EQ(mru.MaxItems(), c.Expected) << c.Set;
    EXPECT_EQ(mru.Entries().size(), c.EntriesLeft) << c.Set;
  }
  EXPECT_EQ(mru.Entries(), QStringList({"/c", "/b"}));
}

// Paths in UTF-8 folders come back from the settings and show as the file system spells them.
TEST_F(MruTest, PathsKeepTheirSpellingAcrossARestart) {
  const QString plan = QString::fromUtf8("/home/u/Reisepl\u00e4ne/Plan.jex");
  const QString other = QString::fromUtf8("/home/u/\u0420\u0435\u0439\u0441/\u00c9t\u00e9.jex");
  {
    TadpMRU mru;
    mru.SetRegistryPath(Key);
    mru.AddFile(plan);
    mru.AddFile(other);
  }
  QMenu menu;
  TadpMRU mru;
  mru.SetParentMenuItem(&menu);
  mru.SetRegistryPath(Key);
  EXPECT_EQ(mru.Entries(), QStringList({other, plan}));
  EXPECT_EQ(Captions(menu), QStringList({other, plan}));
  mru.SetShowFullPath(false);
  EXPECT_EQ(Captions(menu), QStringList({QString::fromUtf8("\u00c9t\u00e9.jex"), "Plan.jex"}));
}
