#pragma once
// The YAML front matter at the head of a Markdown note: "---", lines of "key: value" (plain,
// 'single' or "double" quoted), lists ("key:" then "  - item" lines, or "[a, b]"), "---".
// Only that much YAML is read: what else a file holds (nested maps, block texts of other
// programs' keys) is passed over, and what cannot be read at all is reported, never guessed.
#include <QString>
#include <QStringList>
#include <vector>

struct TFrontMatterValue {
  QString Key;
  QString Scalar;
  QStringList List;
  bool IsList = false;
  int Line = 0;  // 1-based line of the key in the file
};

struct TFrontMatter {
  bool Present = false;
  std::vector<TFrontMatterValue> Values;
  QStringList Problems;  // "line 4: ..." for what was passed over
  const TFrontMatterValue* Find(const char* key) const;
};

// Splits `text` (lines ended by '\n') into its front matter and the body after it. Front matter
// that never closes is no front matter: the whole text is the body, and a problem says so.
TFrontMatter ReadFrontMatter(const QString& text, QString& body);

// A scalar as a double-quoted YAML string.
QString YamlQuoted(const QString& text);
