#pragma once
// A small project for the navigator tests. Sheets "Alpha" and "Beta"; on Alpha the notes A
// (placed), B (belongs, not placed) and the aggregation note "Beta" (placed, stands for Beta);
// on Beta the note A (placed); A owns the attachment "Doc".
#include "Container.h"
#include "Items.h"

struct TNavFixture {
  TContainer P;
  TSheetItem* Alpha = nullptr;
  TSheetItem* Beta = nullptr;
  TNoteItem* A = nullptr;
  TNoteItem* B = nullptr;
  TNoteItem* Agg = nullptr;
  TAttachItem* Doc = nullptr;

  TNavFixture() {
    P.SetFileName("/work/projects/Plan.jex");
    Alpha = P.AddSheet(Sheet("Alpha"));
    Beta = P.AddSheet(Sheet("Beta"));
    A = P.AddNote(Note("A"));
    B = P.AddNote(Note("B"));
    TNote agg = Note("Beta");
    agg.NoteKind = 0;
    agg.AggSheet = Beta;
    Agg = P.AddNote(agg);
    P.PlaceNoteAt(A, Alpha, 10, 10);
    P.PlaceNote(B, Alpha);
    P.PlaceNoteAt(Agg, Alpha, 200, 200);
    P.PlaceNoteAt(A, Beta, 5, 5);
    TAttachment doc;
    doc.Note = A;
    doc.Caption = "Doc";
    Doc = P.AddAttachment(doc);
  }

  static TSheet Sheet(const char* caption) {
    TSheet s;
    s.Caption = caption;
    return s;
  }
  static TNote Note(const char* caption) {
    TNote n;
    n.Caption = caption;
    return n;
  }
};
