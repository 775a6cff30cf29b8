#pragma once
// The fixture of the File menu's export and import tests: the real main window with a sheet
// "Plan" on which "Trip" is linked to "Tent" by one relation type.
#include "AppWindows.h"
#include "Container.h"
#include "Items.h"
#include "JEXMain.h"
#include "ShellTestSupport.h"

#include <QAction>

class FileCommandTest : public ShellTest {
protected:
  void StartUp(const char* relation) {
    CreateApplicationWindows(Main);
    ShellTest::StartUp(Main);
    TSheet s;
    s.Caption = "Plan";
    TSheetItem* sheet = Main.Project().AddSheet(s);
    TRelation r;
    r.Caption = relation;
    TRelationItem* type = Main.Project().AddRelation(r);
    TNote n;
    n.Caption = "Trip";
    TNoteItem* trip = Main.Project().AddNote(n);
    Main.Project().PlaceNoteAt(trip, sheet, 100, 100);
    n.Caption = "Tent";
    TNoteItem* tent = Main.Project().AddNote(n);
    Main.Project().PlaceNoteAt(tent, sheet, 300, 100);
    Main.Project().AddLink(trip, tent, type, sheet);
  }
  void Trigger(const char* name) {
    QAction* a = Main.findChild<QAction*>(QLatin1String(name));
    ASSERT_TRUE(a);
    ASSERT_TRUE(a->isEnabled()) << name;
    a->trigger();
  }
  TJEXMain Main;
};
