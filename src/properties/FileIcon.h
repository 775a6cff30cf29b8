#pragma once
// The desktop's icon for a file, for lists that show attachments.
#include <QIcon>

#include <optional>
#include <string>

// The icon of the file at `location` (a model path), or nullopt when no file exists there.
std::optional<QIcon> AssociatedFileIcon(const std::string& location);
