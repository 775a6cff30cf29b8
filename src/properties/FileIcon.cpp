/*
 * Looks up an icon for an existing regular file; an empty path, a folder or a null icon gives
 * nullopt.
 */
#include "FileIcon.h"

#include "ModelText.h"

#include <QFileIconProvider>
#include <QFileInfo>

std::optional<QIcon> AssociatedFileIcon(const std::string& location) {
  if (location.empty())
    return std::nullopt;
  const QFileInfo info(jexui::PathToQ(location));
  if (!info.isFile())
    return std::nullopt;
  static QFileIconProvider provider;
  QIcon icon = provider.icon(info);
  if (icon.isNull())
    return std::nullopt;
  return icon;
}
