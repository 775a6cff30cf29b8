#pragma once
// An ordered list of images addressed by index, like the trees' and property windows' image
// lists: a fixed part painted at start, and icons appended and cut back at run time.
#include <QIcon>
#include <QList>

class TImageList {
public:
  int Count() const { return Images.size(); }
  // An empty icon for an index outside the list, so a stale index never crashes a paint.
  QIcon Image(int index) const;
  // Appends and returns the new image's index.
  int Add(const QIcon& icon);
  // Removes every image from index count on.
  void CutBackTo(int count);

private:
  QList<QIcon> Images;
};

// Indices of the navigator images.
namespace NavImage {
enum : int {
  Project = 0,
  Sheet = 1, // also the "Sheets" branch and aggregation notes
  Note = 2,  // also the "Notes" branch
  Attachment = 3,
  PlacedNote = 4,       // a note shown below a sheet it is placed on
  ShowProperties = 5,   // properties hidden: the button shows them
  HideProperties = 6,   // properties shown: the button hides them
  Link = 7,
  OpenSheet = 8,
  Delete = 9,
  Search = 10,
  Relation = 11,
  Help = 12,
  FixedCount = 13,
};
}

// The navigator image list shared by the trees and property windows (needs a QGuiApplication).
TImageList& IL_Nav();
// A fresh copy of one fixed navigator image (for lists that keep their own copy).
QIcon NavFixedImage(int index);
