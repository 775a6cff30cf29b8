#pragma once
// Synthetic projects of a given size for the benchmarks, built through the container's own
// operations. Sheet 0 is the busiest sheet: BusyNotes notes placed on it in a loose grid over the
// default 9999 x 9999 sheet (the first few are aggregation notes standing for sheets 1, 2, ...)
// and BusyLinks links whose notes are both placed on it.
#include <string>

class TContainer;

struct TSyntheticSize {
  int Notes = 0;
  int Sheets = 0;
  int Positions = 0;
  int Links = 0;
  int Attachments = 0;
  int Relations = 3;
  int TextBytes = 1024;  // approximate size of each note's RTF text
  int BusyNotes = 0;
  int BusyLinks = 0;
  int AggregationNotes = 10;

  // 20,000 notes, 200 sheets, 60,000 positions, 40,000 links, 5,000 attachments, 3 relation types;
  // sheet 0 holds 2,000 placed notes and 3,000 drawable links.
  static TSyntheticSize Medium();
  // Ten times Medium in every count (the busiest sheet stays as in Medium).
  static TSyntheticSize Large();
  // A few dozen items, for quick tests of the generator itself.
  static TSyntheticSize Small();
};

// Appends a project of the given size to an (empty) container; the same seed gives the same project.
void GenerateProject(TContainer& project, const TSyntheticSize& size, unsigned seed);

// A small but real RTF document of about `bytes` bytes.
std::string SyntheticRtf(int bytes, unsigned seed);
