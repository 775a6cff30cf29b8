/*
 * Fills a container with pseudo-random but repeatable data, in the order relations, sheets, notes,
 * positions, links and attachments, because later records point at items made earlier. One
 * generator, seeded once, feeds the random choices in turn, so adding, removing or reordering a
 * draw changes what is generated after it. The RTF texts are the exception: they use generators of
 * their own with seeds derived from the same number. The presets supply the counts, and sheet 0 is
 * filled by separate steps from the other sheets.
 */
#include "SyntheticProject.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "Container.h"

TSyntheticSize TSyntheticSize::Medium() {
  TSyntheticSize s;
  s.Notes = 20000;
  s.Sheets = 200;
  s.Positions = 60000;
  s.Links = 40000;
  s.Attachments = 5000;
  s.BusyNotes = 2000;
  s.BusyLinks = 3000;
  return s;
}

// The busy counts, relations, text size and aggregation notes keep Medium's values, so the project
// grows around an unchanged sheet 0: 200,000 notes, still 2,000 of them busy.
TSyntheticSize TSyntheticSize::Large() {
  TSyntheticSize s = Medium();
  s.Notes *= 10;
  s.Sheets *= 10;
  s.Positions *= 10;
  s.Links *= 10;
  s.Attachments *= 10;
  return s;
}

TSyntheticSize TSyntheticSize::Small() {
  TSyntheticSize s;
  s.Notes = 40;
  s.Sheets = 4;
  s.Positions = 60;
  s.Links = 50;
  s.Attachments = 10;
  s.BusyNotes = 20;
  s.BusyLinks = 15;
  s.AggregationNotes = 2;
  return s;
}

namespace {

const char* const kWords[] = {"idea",   "project", "sheet",  "note",   "relation", "consists", "leads",
                              "assumes", "plan",   "budget", "review", "market",   "customer", "design",
                              "risk",   "quality", "time",   "change", "because",  "therefore"};

std::string Words(std::mt19937& rng, int count) {
  std::string out;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kWords)) - 1);
  for (int i = 0; i < count; ++i) {
    if (i) out.push_back(' ');
    out += kWords[pick(rng)];
  }
  return out;
}

}  // namespace

// The header is written whatever the size asked for, and the loop adds whole groups of twelve
// words, so the result can run past `bytes`: for 1024 it stops at the first length of 1016 or
// more, then closes the document.
std::string SyntheticRtf(int bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\r\n\\f0\\fs20 ";
  while (static_cast<int>(out.size()) < bytes - 8) {
    out += Words(rng, 12);
    // About one group in four ends a paragraph and adds a bold word. The first space after \b0
    // only ends the control word; the second is the visible one.
    out += (rng() % 4 == 0) ? "\\par\r\n\\b bold\\b0  " : ". ";
  }
  out += "\\par}";
  return out;
}

void GenerateProject(TContainer& p, const TSyntheticSize& size, unsigned seed) {
  // Checked before the project is touched. Two sheets are the minimum because the notes outside
  // sheet 0 are spread with a modulus of Sheets - 1, and each link draws one of the relations.
  // Positions includes the busy ones.
  if (size.Sheets < 2 || size.Notes < size.BusyNotes || size.Positions < size.BusyNotes || size.Relations < 1)
    throw std::invalid_argument("GenerateProject: inconsistent size");
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, so n must be at least 1.
  auto below = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Made as a load makes it: not a step of the project's history (nothing to undo).
  struct TUnrecorded {
    TContainer& P;
    // Held by an object so that the history is resumed on every way out, including an exception
    // from one of the additions.
    explicit TUnrecorded(TContainer& p) : P(p) { P.History().Suspend(true); }
    ~TUnrecorded() { P.History().Suspend(false); }
  } unrecorded(p);

  const char* const relationNames[] = {"leads to", "consists of", "assumes"};
  std::vector<TRelationItem*> relations;
  for (int i = 0; i < size.Relations; ++i) {
    TRelation r;
    r.Caption = i < 3 ? relationNames[i] : "relation " + std::to_string(i);
    relations.push_back(p.AddRelation(r));
  }

  std::vector<TSheetItem*> sheets;
  for (int i = 0; i < size.Sheets; ++i) {
    TSheet s;
    s.Caption = "Sheet " + std::to_string(i);
    // Subtracted as one number, giving FFFFFF down to DFDFE0: the top byte stays at DF or above,
    // while the two lower ones can take any value.
    s.Color = 0x00FFFFFF - static_cast<TColor>(below(0x202020));
    if (i % 10 == 0) s.Description = SyntheticRtf(300, seed + 7 * static_cast<unsigned>(i));
    sheets.push_back(p.AddSheet(s));
  }

  // A handful of texts reused round-robin keeps generation fast; each note still owns its copy.
  std::vector<std::string> texts;
  // Each text has its own seed, so the main generator does not advance here. Notes 64 apart get
  // the same text: 1 and 65, for example.
  for (int i = 0; i < 64; ++i) texts.push_back(SyntheticRtf(size.TextBytes, seed + static_cast<unsigned>(i)));

  std::vector<TNoteItem*> notes;
  notes.reserve(static_cast<std::size_t>(size.Notes));
  for (int i = 0; i < size.Notes; ++i) {
    TNote n;
    n.Caption = Words(rng, 2) + " " + std::to_string(i);
    n.Text = texts[static_cast<std::size_t>(i) % texts.size()];
    n.Width = 60 + below(80);
    n.Height = 40 + below(40);
    n.Color = (i % 7 == 0) ? 0x00C0FFC0 : 0x0000FFFF;
    // Note i stands for sheet i + 1, so sheet 0 never gets one, and the second test stops before
    // the sheets run out. The random caption is drawn before this and then replaced, which keeps
    // the draws in step for the notes that follow.
    if (i < size.AggregationNotes && i + 1 < size.Sheets) {
      n.NoteKind = 0;
      n.AggSheet = sheets[static_cast<std::size_t>(i) + 1];
      n.Caption = n.AggSheet->Caption();
      n.Color = n.AggSheet->Color();
    }
    notes.push_back(p.AddNote(n));
  }

  // The busy sheet: a loose grid over the whole default sheet.
  TSheetItem* busy = sheets[0];
  // Medium's 2,000 notes give sqrt(2500) = 50 columns and 40 rows, so cells of 199 by 249 on a
  // 9999 sheet. The lower limit of 1 avoids a division by zero when there are no busy notes.
  const int cols = std::max(1, static_cast<int>(std::sqrt(size.BusyNotes * 1.25)));
  const int rows = std::max(1, (size.BusyNotes + cols - 1) / cols);
  const int cellW = busy->Width() / cols, cellH = busy->Height() / rows;
  for (int i = 0; i < size.BusyNotes; ++i) {
    TNoteItem* n = notes[static_cast<std::size_t>(i)];
    // The random offset stays within the room the note leaves in its cell, so neighbours do not
    // overlap while notes fit their cells. In a cell too small for its note the offset is 0.
    const int x = (i % cols) * cellW + below(std::max(1, cellW - n->Width()));
    const int y = (i / cols) * cellH + below(std::max(1, cellH - n->Height()));
    p.PlaceNoteAt(n, busy, x, y);
  }

  // The other positions: the other notes on the other sheets, each note on distinct sheets.
  const int others = size.Notes - size.BusyNotes;
  const int otherSheets = size.Sheets - 1;
  std::vector<std::vector<TNoteItem*>> onSheet(static_cast<std::size_t>(size.Sheets));
  // Without other notes the modulus below would be zero, so the loop is skipped and only the busy
  // positions are made.
  for (int i = 0; others > 0 && i < size.Positions - size.BusyNotes; ++i) {
    const int k = i % others;
    const int round = i / others;
    TNoteItem* n = notes[static_cast<std::size_t>(size.BusyNotes + k)];
    // Each round over the notes shifts them by 67 sheets. In Medium, 58,000 positions over 18,000
    // notes take rounds 0 to 3, with shifts of 0, 67, 134 and 201 % 199 = 2, so no note meets the
    // same sheet twice.
    TSheetItem* s = sheets[1 + static_cast<std::size_t>((k + round * 67) % otherSheets)];
    TPosition pos;
    pos.Note = n;
    pos.Sheet = s;
    // One position in ten keeps the coordinates a new TPosition starts with.
    if (below(10) > 0) {
      pos.X = below(s->Width() - n->Width());
      pos.Y = below(s->Height() - n->Height());
    }
    p.AddPosition(pos);
    // The index must repeat the sheet choice above, because the links take their ends from these
    // lists.
    onSheet[static_cast<std::size_t>(1 + (k + round * 67) % otherSheets)].push_back(n);
  }

  auto addLink = [&](TNoteItem* from, TNoteItem* to, TSheetItem* sheet) {
    TLink l;
    l.FromNote = from;
    l.ToNote = to;
    l.Sheet = sheet;
    l.Relation = relations[static_cast<std::size_t>(below(size.Relations))];
    l.Ctrl1X = below(50);
    l.Ctrl1Y = below(50);
    l.Ctrl2X = -below(50);
    l.Ctrl2Y = -below(50);
    l.LineStyle = below(3) == 0 ? 0 : 1;
    l.LineWidth = 1 + below(3);
    p.AddLinkRecord(l);
  };
  for (int i = 0; i < size.BusyLinks && size.BusyNotes > 1; ++i) {
    const int a = below(size.BusyNotes);
    // Draws from one note fewer and steps over a, so a busy link never joins a note to itself:
    // with a = 5, a draw of 4 stays 4 and a draw of 5 becomes 6.
    int b = below(size.BusyNotes - 1);
    if (b >= a) ++b;
    addLink(notes[static_cast<std::size_t>(a)], notes[static_cast<std::size_t>(b)], busy);
  }
  // Starts at BusyLinks because Links includes them: Medium adds 37,000 here.
  for (int i = size.BusyLinks; i < size.Links; ++i) {
    const std::size_t s = 1 + static_cast<std::size_t>(below(otherSheets));
    const auto& members = onSheet[s];
    // A sheet with fewer than two listed notes takes its ends from the whole project, so they need
    // not be placed on it.
    if (members.size() < 2) {
      addLink(notes[static_cast<std::size_t>(below(size.Notes))], notes[static_cast<std::size_t>(below(size.Notes))],
              sheets[s]);
      continue;
    }
    addLink(members[static_cast<std::size_t>(below(static_cast<int>(members.size())))],
            members[static_cast<std::size_t>(below(static_cast<int>(members.size())))], sheets[s]);
  }

  for (int i = 0; i < size.Attachments; ++i) {
    TAttachment a;
    a.Note = notes[static_cast<std::size_t>(below(size.Notes))];
    a.Caption = "Attachment " + std::to_string(i);
    if (i % 3 == 0) {
      a.Location = "https://example.org/page" + std::to_string(i) + ".html";
      a.LocationKind = 1;
    } else {
      a.Location = "/home/user/Documents/file" + std::to_string(i) + ".pdf";
    }
    a.Description = Words(rng, 8) + "\r\n" + Words(rng, 6);
    p.AddAttachment(a);
  }
}
