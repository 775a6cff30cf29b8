#pragma once
// A small sheet with every kind of thing the exports carry: notes with and without text, a note
// with a file and a web attachment, an aggregation note, links of two relation types in two
// colours, an unplaced note and a link made on another sheet.
#include "Container.h"
#include "Items.h"
#include "Rtf.h"

#include <QTemporaryDir>
#include <QTextDocument>

#include <sstream>
#include <string>
#include <vector>

struct TInterchangeFixture {
  TInterchangeFixture() {
    TSheet s;
    s.Caption = "Plan";
    s.Width = 1000;
    s.Height = 800;
    s.Color = 0x00F0E0D0; // #d0e0f0
    Sheet = Project.AddSheet(s);
    TSheet b;
    b.Caption = "Budget";
    b.Color = 0x00C0C0C0;
    Budget = Project.AddSheet(b);
    LeadsTo = Relation("leads to");
    DependsOn = Relation("depends on");

    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p>Some <b>bold</b> and <i>italic</i> words.</p><ul><li>one</li><li>two</li></ul>"
                               "<p>See <a href=\"https://example.org\">site</a>.</p>"));
    Alpha = Note("Alpha", 40, 60, 120, 70, 0x000080FF, rtf::WriteString(doc));
    Attach(Alpha, "/home/ann/report.pdf", 0);
    Attach(Alpha, "https://example.org/x", 1);
    Beta = Note("Beta", 300, 200, 80, 50, 0x0000FFFF);
    TNote agg;
    agg.Caption = "Budget";
    agg.NoteKind = 0;
    agg.AggSheet = Budget;
    agg.Width = 90;
    agg.Height = 40;
    agg.Color = 0x00C0C0C0;
    Agg = Project.AddNote(agg);
    Project.PlaceNoteAt(Agg, Sheet, 500, 40);
    Unplaced = Note("Gamma", -1, -1, 80, 50, 0x0000FFFF);
    Link(Alpha, Beta, LeadsTo, 0x000000FF, Sheet);
    // Bowing below the straight one, so that both show.
    TLinkItem* back = Link(Beta, Alpha, DependsOn, 0, Sheet);
    back->SetLineStyle(0);
    back->SetCtrl1X(0);
    back->SetCtrl1Y(100);
    back->SetCtrl2X(0);
    back->SetCtrl2Y(100);
    // Made on the budget sheet: not part of this sheet's canvas.
    Project.PlaceNoteAt(Alpha, Budget, 10, 10);
    Project.PlaceNoteAt(Beta, Budget, 200, 10);
    // Drawn here too (as the window shows links made elsewhere), bowing to the right.
    TLinkItem* elsewhere = Link(Beta, Alpha, DependsOn, 0, Budget);
    elsewhere->SetLineStyle(0);
    elsewhere->SetCtrl1X(100);
    elsewhere->SetCtrl1Y(0);
    elsewhere->SetCtrl2X(100);
    elsewhere->SetCtrl2Y(0);
  }

  TRelationItem* Relation(const char* caption) {
    TRelation r;
    r.Caption = caption;
    return Project.AddRelation(r);
  }

  TNoteItem* Note(const char* caption, int x, int y, int w, int h, TColor color, const std::string& text = {}) {
    TNote n;
    n.Caption = caption;
    n.Width = w;
    n.Height = h;
    n.Color = color;
    n.Text = text;
    TNoteItem* note = Project.AddNote(n);
    TPosition p;
    p.Note = note;
    p.Sheet = Sheet;
    p.X = x;
    p.Y = y;
    Project.AddPosition(p);
    return note;
  }

  void Attach(TNoteItem* note, const char* location, int kind) {
    TAttachment a;
    a.Note = note;
    a.Location = location;
    a.Caption = location;
    a.LocationKind = static_cast<TByte>(kind);
    Project.AddAttachment(a);
  }

  TLinkItem* Link(TNoteItem* from, TNoteItem* to, TRelationItem* relation, TColor color, TSheetItem* on) {
    TLink l;
    l.Sheet = on;
    l.FromNote = from;
    l.ToNote = to;
    l.Relation = relation;
    l.LineColor = color;
    return Project.AddLinkRecord(l);
  }

  TContainer Project;
  TSheetItem* Sheet = nullptr;
  TSheetItem* Budget = nullptr;
  TRelationItem* LeadsTo = nullptr;
  TRelationItem* DependsOn = nullptr;
  TNoteItem* Alpha = nullptr;
  TNoteItem* Beta = nullptr;
  TNoteItem* Agg = nullptr;
  TNoteItem* Unplaced = nullptr;
};

// The fixture's project saved as "plan.jex" in a folder of its own, for the jexinfo commands.
struct TProjectOnDisk {
  TProjectOnDisk() {
    File = Path("plan.jex");
    Fixture.Project.SaveProject(File);
  }
  std::string Path(const char* name) const { return Dir.filePath(QLatin1String(name)).toStdString(); }
  QTemporaryDir Dir;
  TInterchangeFixture Fixture;
  std::string File;
};

// Runs one of jexinfo's command functions and keeps what it printed.
template <class TRun>
int RunCaptured(TRun run, const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int rc = run(args, o, e);
  out = o.str();
  err = e.str();
  return rc;
}
