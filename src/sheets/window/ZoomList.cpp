#include "ZoomList.h"

#include <QComboBox>

namespace {
// Marks the entry that stands for a zoom between the fixed steps.
constexpr int ExactRole = Qt::UserRole + 1;

int Percent(const QString& text, bool* ok) {
  QString t = text;
  if (t.endsWith(QLatin1Char('%')))
    t.chop(1);
  return t.toInt(ok);
}

void DropExactEntries(QComboBox& list) {
  for (int i = list.count() - 1; i >= 0; --i)
    if (IsExactZoomEntry(list, i))
      list.removeItem(i);
}
} // namespace

bool IsExactZoomEntry(const QComboBox& list, int index) {
  return list.itemData(index, ExactRole).toBool();
}

void ClearZoomList(QComboBox& list) {
  const QSignalBlocker quiet(&list);
  DropExactEntries(list);
  list.setCurrentIndex(-1);
}

void ShowZoomInList(QComboBox& list, int zoom) {
  const QSignalBlocker quiet(&list);
  DropExactEntries(list);
  const QString text = QStringLiteral("%1%").arg(zoom);
  const int found = list.findText(text);
  if (found >= 0) {
    list.setCurrentIndex(found);
    return;
  }
  // The fixed entries run from the largest zoom down; the exact one goes where it belongs.
  int at = list.count();
  for (int i = 0; i < list.count(); ++i) {
    bool ok = false;
    const int step = Percent(list.itemText(i), &ok);
    if (ok && step < zoom) {
      at = i;
      break;
    }
  }
  list.insertItem(at, text);
  list.setItemData(at, true, ExactRole);
  list.setCurrentIndex(at);
}
