#pragma once
// A small project for the search and export tests, built through the container's operations.
//
// sheets: "Garden plan" (blue, description mentions lilies), "Kitchen" (white)
// notes:  "Apple tree"  yellow, "Pruning in March", placed on Garden plan
//         "Rose bed"    red, "Roses need sun and Bär" (the ä as an RTF escape), unplaced on Kitchen
//         "Herbs"       white, "apple mint and basil", on no sheet
//         "Tree house"  yellow, "", placed on Garden plan and Kitchen
// attachments: "Pruning guide" /docs/Pruning.pdf of Apple tree, "Basil recipe" a URL of Herbs
// links: Apple tree -> Tree house on Garden plan
#include <string>

#include "Container.h"
#include "Items.h"

inline std::string Rtf(const std::string& body) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0\\fs20 " + body +
         "\\par\r\n}\r\n";
}

struct TSearchFixture {
  TContainer P;
  TSheetItem* Garden;
  TSheetItem* Kitchen;
  TNoteItem* Apple;
  TNoteItem* Rose;
  TNoteItem* Herbs;
  TNoteItem* House;
  TAttachItem* Guide;
  TAttachItem* Recipe;
  TRelationItem* LeadsTo;

  TSearchFixture() {
    TSheet s;
    s.Caption = "Garden plan";
    s.Color = 0x00FF0000;
    s.Description = Rtf("Where the {\\b lilies} grow");
    Garden = P.AddSheet(s);
    s.Caption = "Kitchen";
    s.Color = 0x00FFFFFF;
    s.Description = Rtf("");
    Kitchen = P.AddSheet(s);
    Apple = AddNote("Apple tree", 0x0000FFFF, Rtf("Pruning in March"));
    Rose = AddNote("Rose bed", 0x000000FF, Rtf("Roses need sun and B\\'e4r"));
    Herbs = AddNote("Herbs", 0x00FFFFFF, Rtf("apple mint and basil"));
    House = AddNote("Tree house", 0x0000FFFF, Rtf(""));
    P.PlaceNoteAt(Apple, Garden, 100, 100);
    P.PlaceNote(Rose, Kitchen);
    P.PlaceNoteAt(House, Garden, 300, 100);
    P.PlaceNoteAt(House, Kitchen, 50, 60);
    TAttachment a;
    a.Note = Apple;
    a.Caption = "Pruning guide";
    a.Location = "/docs/Pruning.pdf";
    Guide = P.AddAttachment(a);
    a.Note = Herbs;
    a.Caption = "Basil recipe";
    a.Location = "https://example.org/basil";
    a.LocationKind = 1;
    Recipe = P.AddAttachment(a);
    TRelation r;
    r.Caption = "leads to";
    LeadsTo = P.AddRelation(r);
    P.AddLink(Apple, House, LeadsTo, Garden);
  }

  TNoteItem* AddNote(const std::string& caption, TColor color, const std::string& text) {
    TNote n;
    n.Caption = caption;
    n.Color = color;
    n.Text = text;
    return P.AddNote(n);
  }
};
