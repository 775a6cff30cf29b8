/*
 * Converts between JSON Canvas text and a TCanvasDocument, in both directions. ReadCanvasFile caps
 * the size and hands the bytes to ReadCanvas, which parses them and checks field after field
 * through the small helpers; the first thing refused throws EInterchange, so a caller gets a whole
 * document or none. WriteCanvas builds the text by hand from the same fields, and WriteCanvasFile
 * puts it on disk through TAsideFile. An optional string that is empty counts as absent on both
 * sides, which lets a document read from a canvas survive being written and read again. The two
 * colour functions translate between canvas text and the 0x00BBGGRR number.
 */
#include "CanvasFile.h"

#include "AsideFile.h"
#include "InterchangeError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {
// Refusals of content go through here, so callers have one exception type to catch. Being
// noreturn, it lets the checks below stand without an else, and lets CheckedChoice end without a
// return.
[[noreturn]] void Fail(const QString& message) { throw EInterchange(message.toStdString()); }

// Names an element in messages: its place in the file and, once known, its id.
QString Where(const char* kind, qsizetype index, const QString& id = QString()) {
  // The index counts from 0 but the message from 1: index 2 with the id "abc" gives Node 3
  // ("abc").
  QString s = QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(index + 1);
  // A file may hold an id of any length; the cut keeps the message readable.
  if (!id.isEmpty())
    s += QStringLiteral(" (\"%1\")").arg(id.left(60));
  return s;
}

// Worded to finish the sentence "must be ..., not ...".
QString TypeName(const QJsonValue& v) {
  switch (v.type()) {
  case QJsonValue::Null: return QStringLiteral("null");
  case QJsonValue::Bool: return QStringLiteral("true or false");
  case QJsonValue::Double: return QStringLiteral("a number");
  case QJsonValue::String: return QStringLiteral("a string");
  case QJsonValue::Array: return QStringLiteral("a list");
  case QJsonValue::Object: return QStringLiteral("an object");
  default: return QStringLiteral("missing");
  }
}

// An empty string passes here; callers that need content, as for ids, test for it themselves.
QString RequiredString(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined())
    Fail(QStringLiteral("%1 has no \"%2\".").arg(where, QLatin1String(key)));
  // The arguments go in with one arg call, which replaces all markers in a single pass. Chained
  // calls would also replace a "%2" that came in with an id from the file.
  if (!v.isString())
    Fail(QStringLiteral("%1: \"%2\" must be a string, not %3.").arg(where, QLatin1String(key), TypeName(v)));
  return v.toString();
}

// Absent, null and "" all come back as an empty string, so callers cannot tell them apart. A value
// of another type is still refused.
QString OptionalString(const QJsonObject& o, const char* key, const QString& where) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull())
    return QString();
  if (!v.isString())
    Fail(QStringLiteral("%1: \"%2\" must be a string, not %3.").arg(where, QLatin1String(key), TypeName(v)));
  return v.toString();
}

// Whole numbers are what the format asks for; other programs write fractions now and then,
// which are rounded.
int RequiredNumber(const QJsonObject& o, const char* key, const QString& where, double low, double high) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined())
    Fail(QStringLiteral("%1 has no \"%2\".").arg(where, QLatin1String(key)));
  if (!v.isDouble())
    Fail(QStringLiteral("%1: \"%2\" must be a number, not %3.").arg(where, QLatin1String(key), TypeName(v)));
  const double d = v.toDouble();
  // The range is tested before rounding. With limits 1 to 10, 9.6 passes and becomes 10, while
  // 10.2 and 0.9 are refused although they would round into the range. Since the limits are whole
  // numbers, rounding cannot leave them.
  if (!std::isfinite(d) || d < low || d > high)
    Fail(QStringLiteral("%1: \"%2\" is %3, outside %4 to %5.")
             .arg(where, QLatin1String(key), QString::number(d, 'g', 12), QString::number(low, 'f', 0),
                  QString::number(high, 'f', 0)));
  return static_cast<int>(std::lround(d));
}

// Returns the text as it stood in the file, not the number it parses to, so a preset such as "3"
// is written back as "3" and not as a fixed shade. The parse serves only as the check.
QString CheckedColor(const QJsonObject& o, const QString& where) {
  const QString color = OptionalString(o, "color", where);
  unsigned bgr = 0;
  if (!color.isEmpty() && !ParseCanvasColor(color, bgr))
    Fail(QStringLiteral("%1: \"color\" is \"%2\", neither \"1\" to \"6\" nor \"#rrggbb\".").arg(where, color.left(20)));
  return color;
}

// Returns the value if it is one of the choices, or empty if there is none. The comparison is
// exact, so "Top" is refused where "top" is allowed.
QString CheckedChoice(const QJsonObject& o, const char* key, const QString& where,
                      std::initializer_list<const char*> choices) {
  const QString value = OptionalString(o, key, where);
  if (value.isEmpty())
    return value;
  for (const char* c : choices)
    if (value == QLatin1String(c))
      return value;
  // The list of names is built only once the value has failed, for the message.
  QStringList names;
  for (const char* c : choices)
    names << QStringLiteral("\"%1\"").arg(QLatin1String(c));
  Fail(QStringLiteral("%1: \"%2\" is \"%3\", not one of %4.").arg(where, QLatin1String(key), value.left(20), names.join(QStringLiteral(", "))));
}

// The fallback is not held to the range, so a value outside it, such as -1 for 0 to 8, can mean
// "not given".
int OptionalNumber(const QJsonObject& o, const char* key, const QString& where, double low, double high, int fallback) {
  if (o.value(QLatin1String(key)).isUndefined() || o.value(QLatin1String(key)).isNull())
    return fallback;
  return RequiredNumber(o, key, where, low, high);
}

// The pen and handles of one of our links: all of them or none.
void ReadLine(const QJsonObject& o, const QString& where, TCanvasEdge& e) {
  // The handles decide: without them a "jexStyle" or "jexWidth" is ignored and JexLine is not set
  // here.
  const QJsonValue handles = o.value(QLatin1String("jexHandles"));
  if (handles.isUndefined() || handles.isNull())
    return;
  if (!handles.isArray() || handles.toArray().size() != 4)
    Fail(QStringLiteral("%1: \"jexHandles\" must be a list of four numbers.").arg(where));
  const QJsonArray a = handles.toArray();
  for (int i = 0; i < 4; ++i) {
    // A non-number turns into NaN here and is refused on the next line, so a string or null among
    // the four is not taken for 0.
    const double d = a.at(i).toDouble(std::nan(""));
    if (!a.at(i).isDouble() || !std::isfinite(d) || std::fabs(d) > CanvasMaxCoordinate)
      Fail(QStringLiteral("%1: \"jexHandles\" must be a list of four numbers.").arg(where));
    e.JexHandles[i] = static_cast<int>(std::lround(d));
  }
  // Set only after all four handles have passed. Style and width may be missing and then become 1.
  e.JexLine = true;
  e.JexStyle = OptionalNumber(o, "jexStyle", where, 0, 1, 1);
  e.JexWidth = OptionalNumber(o, "jexWidth", where, 1, 10, 1);
}

void ReadSheetInfo(const QJsonObject& top, TCanvasDocument& doc) {
  const QJsonValue v = top.value(QLatin1String("jexSheet"));
  if (v.isUndefined() || v.isNull())
    return;
  const QString where = QStringLiteral("\"jexSheet\"");
  if (!v.isObject())
    Fail(QStringLiteral("%1 must be an object, not %2.").arg(where, TypeName(v)));
  const QJsonObject o = v.toObject();
  TCanvasSheetInfo& info = doc.JexSheet;
  // Even an empty object counts as present. The fields it leaves out keep the defaults that
  // TCanvasSheetInfo came with, which are passed as fallbacks below.
  info.Present = true;
  info.Caption = OptionalString(o, "caption", where);
  info.Color = CheckedColor(o, where);
  info.Width = OptionalNumber(o, "width", where, 1, CanvasMaxCoordinate, info.Width);
  info.Height = OptionalNumber(o, "height", where, 1, CanvasMaxCoordinate, info.Height);
  info.Zoom = OptionalNumber(o, "zoom", where, 1, 10000, info.Zoom);
  // -1 stands for no index; the writer leaves out a negative one.
  info.Index = OptionalNumber(o, "index", where, 0, CanvasMaxItems, -1);
  info.Description = OptionalString(o, "description", where);
}

// A missing list reads as an empty one, so a canvas without "nodes" or "edges" is accepted.
QJsonArray OptionalArray(const QJsonObject& top, const char* key) {
  const QJsonValue v = top.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull())
    return QJsonArray();
  if (!v.isArray())
    Fail(QStringLiteral("\"%1\" must be a list, not %2.").arg(QLatin1String(key), TypeName(v)));
  const QJsonArray a = v.toArray();
  // Checked before the caller reserves room and loops, so the count is bounded by then.
  if (a.size() > CanvasMaxItems)
    Fail(QStringLiteral("\"%1\" holds %2 entries; at most %3 are read.").arg(QLatin1String(key)).arg(a.size()).arg(CanvasMaxItems));
  return a;
}
} // namespace

// Unknown keys are passed over without a message and are not kept, so they are gone when the
// document is written again.
TCanvasDocument ReadCanvas(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument parsed = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError)
    Fail(QStringLiteral("The file is not JSON: %1 at character %2.").arg(error.errorString()).arg(error.offset));
  if (!parsed.isObject())
    Fail(QStringLiteral("The file is not a canvas: it must hold one object with \"nodes\" and \"edges\"."));
  const QJsonObject top = parsed.object();
  TCanvasDocument doc;
  ReadSheetInfo(top, doc);
  doc.JexProject = OptionalString(top, "jexProject", QStringLiteral("The file"));

  const QJsonArray nodes = OptionalArray(top, "nodes");
  // Node ids and edge ids are kept in separate sets: an id must be unique among its own kind, but
  // a node and an edge may share one.
  QSet<QString> nodeIds;
  doc.Nodes.reserve(static_cast<std::size_t>(nodes.size()));
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const QJsonValue v = nodes.at(i);
    if (!v.isObject())
      Fail(QStringLiteral("%1 must be an object, not %2.").arg(Where("Node", i), TypeName(v)));
    const QJsonObject o = v.toObject();
    TCanvasNode n;
    // The id is not known yet, so this message can give only the position; from the next line on,
    // messages carry both.
    n.Id = RequiredString(o, "id", Where("Node", i));
    const QString where = Where("Node", i, n.Id);
    if (n.Id.isEmpty())
      Fail(QStringLiteral("%1 has an empty \"id\".").arg(where));
    if (nodeIds.contains(n.Id))
      Fail(QStringLiteral("%1: the id is used by an earlier node too.").arg(where));
    nodeIds.insert(n.Id);
    n.Type = RequiredString(o, "type", where);
    n.X = RequiredNumber(o, "x", where, -CanvasMaxCoordinate, CanvasMaxCoordinate);
    n.Y = RequiredNumber(o, "y", where, -CanvasMaxCoordinate, CanvasMaxCoordinate);
    n.Width = RequiredNumber(o, "width", where, 1, CanvasMaxSize);
    n.Height = RequiredNumber(o, "height", where, 1, CanvasMaxSize);
    n.Color = CheckedColor(o, where);
    n.JexNote = OptionalString(o, "jexNote", where);
    n.JexCaption = OptionalString(o, "jexCaption", where);
    n.JexDescription = OptionalString(o, "jexDescription", where);
    n.JexPicture = OptionalString(o, "jexPicture", where);
    n.JexLogo = OptionalString(o, "jexLogo", where);
    // -1 marks a node without a position, since 0 is a valid one.
    n.JexLogoPosition = OptionalNumber(o, "jexLogoPosition", where, 0, 8, -1);
    // The type decides which content fields are looked at: a "url" on a text node is ignored,
    // whatever it holds. A new type needs a branch here and one in WriteCanvas.
    if (n.Type == QLatin1String("text")) {
      n.Text = RequiredString(o, "text", where);
    } else if (n.Type == QLatin1String("file")) {
      n.File = RequiredString(o, "file", where);
      n.Subpath = OptionalString(o, "subpath", where);
    } else if (n.Type == QLatin1String("link")) {
      n.Url = RequiredString(o, "url", where);
    } else if (n.Type == QLatin1String("group")) {
      n.Label = OptionalString(o, "label", where);
      // The background and its style are only checked, not stored, so a malformed one is refused
      // and a good one is dropped.
      OptionalString(o, "background", where);
      CheckedChoice(o, "backgroundStyle", where, {"cover", "ratio", "repeat"});
    } else {
      Fail(QStringLiteral("%1: the type \"%2\" is none of \"text\", \"file\", \"link\", \"group\".").arg(where, n.Type.left(20)));
    }
    doc.Nodes.push_back(std::move(n));
  }

  const QJsonArray edges = OptionalArray(top, "edges");
  QSet<QString> edgeIds;
  doc.Edges.reserve(static_cast<std::size_t>(edges.size()));
  for (qsizetype i = 0; i < edges.size(); ++i) {
    const QJsonValue v = edges.at(i);
    if (!v.isObject())
      Fail(QStringLiteral("%1 must be an object, not %2.").arg(Where("Edge", i), TypeName(v)));
    const QJsonObject o = v.toObject();
    TCanvasEdge e;
    e.Id = RequiredString(o, "id", Where("Edge", i));
    const QString where = Where("Edge", i, e.Id);
    if (e.Id.isEmpty())
      Fail(QStringLiteral("%1 has an empty \"id\".").arg(where));
    if (edgeIds.contains(e.Id))
      Fail(QStringLiteral("%1: the id is used by an earlier edge too.").arg(where));
    edgeIds.insert(e.Id);
    // The ends are not looked up among nodeIds, so an edge may name a node that is not in the
    // document; whoever uses the edges has to allow for that.
    e.FromNode = RequiredString(o, "fromNode", where);
    e.ToNode = RequiredString(o, "toNode", where);
    e.FromSide = CheckedChoice(o, "fromSide", where, {"top", "right", "bottom", "left"});
    e.ToSide = CheckedChoice(o, "toSide", where, {"top", "right", "bottom", "left"});
    e.FromEnd = CheckedChoice(o, "fromEnd", where, {"none", "arrow"});
    e.ToEnd = CheckedChoice(o, "toEnd", where, {"none", "arrow"});
    e.Color = CheckedColor(o, where);
    e.Label = OptionalString(o, "label", where);
    e.JexRelation = OptionalString(o, "jexRelation", where);
    ReadLine(o, where, e);
    doc.Edges.push_back(std::move(e));
  }
  return doc;
}

TCanvasDocument ReadCanvasFile(const QString& fileName) {
  QFile f(fileName);
  const QString name = QFileInfo(fileName).fileName();
  if (!f.open(QIODevice::ReadOnly))
    Fail(QStringLiteral("Cannot open %1: %2.").arg(name, f.errorString()));
  if (f.size() > CanvasMaxFileBytes)
    Fail(QStringLiteral("%1 is larger than %2 MB; it is not read.").arg(name).arg(CanvasMaxFileBytes / (1024 * 1024)));
  // The size asked for above may not match what the read delivers, for instance when the file
  // grows meanwhile, so the read is capped too. The one byte extra tells a file exactly at the
  // limit, which is accepted, from a longer one.
  const QByteArray data = f.read(CanvasMaxFileBytes + 1);
  if (data.size() > CanvasMaxFileBytes)
    Fail(QStringLiteral("%1 is larger than %2 MB; it is not read.").arg(name).arg(CanvasMaxFileBytes / (1024 * 1024)));
  return ReadCanvas(data);
}

namespace {
// Writes a quoted JSON string. The text is escaped byte by byte as UTF-8, which works because
// bytes of a multi-byte character are all 0x80 or above and so never look like a quote, backslash
// or control character.
void AppendString(QByteArray& out, const QString& s) {
  out += '"';
  const QByteArray utf8 = s.toUtf8();
  for (const char ch : utf8) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test for below
    // 0x20; unsigned keeps it out of the escapes.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += ch;
      }
    }
  }
  out += '"';
}

// Keys go out unescaped, so they must be plain literals. Pass first for the opening member of an
// object, or a comma would follow the brace.
void Field(QByteArray& out, const char* key, const QString& value, bool first = false) {
  if (!first)
    out += ',';
  out += '"';
  out += key;
  out += "\":";
  AppendString(out, value);
}

// Starts with a comma in every case, so a number cannot be the first member of an object.
void Field(QByteArray& out, const char* key, int value) {
  out += ",\"";
  out += key;
  out += "\":";
  out += QByteArray::number(value);
}

void Optional(QByteArray& out, const char* key, const QString& value) {
  if (!value.isEmpty())
    Field(out, key, value);
}
} // namespace

// Checks nothing itself: a document filled by other code must already keep the limits and unique
// ids that ReadCanvas demands, or the text will not read back.
QByteArray WriteCanvas(const TCanvasDocument& doc) {
  QByteArray out;
  // Only an estimate to save reallocations; longer texts simply make the array grow.
  out.reserve(static_cast<qsizetype>(doc.Nodes.size() * 200 + doc.Edges.size() * 120 + 64));
  out += "{\n\t\"nodes\":[";
  for (std::size_t i = 0; i < doc.Nodes.size(); ++i) {
    const TCanvasNode& n = doc.Nodes[i];
    out += i ? ",\n\t\t{" : "\n\t\t{";
    // The id is written even when empty, which is why each member after it can begin with a comma.
    Field(out, "id", n.Id, true);
    Field(out, "type", n.Type);
    Field(out, "x", n.X);
    Field(out, "y", n.Y);
    Field(out, "width", n.Width);
    Field(out, "height", n.Height);
    Optional(out, "color", n.Color);
    if (n.Type == QLatin1String("text"))
      Field(out, "text", n.Text);
    else if (n.Type == QLatin1String("file")) {
      Field(out, "file", n.File);
      Optional(out, "subpath", n.Subpath);
    } else if (n.Type == QLatin1String("link"))
      Field(out, "url", n.Url);
    else
      Optional(out, "label", n.Label);
    Optional(out, "jexNote", n.JexNote);
    Optional(out, "jexCaption", n.JexCaption);
    Optional(out, "jexDescription", n.JexDescription);
    Optional(out, "jexPicture", n.JexPicture);
    Optional(out, "jexLogo", n.JexLogo);
    if (n.JexLogoPosition >= 0)
      Field(out, "jexLogoPosition", n.JexLogoPosition);
    out += '}';
  }
  // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of its
  // own.
  out += doc.Nodes.empty() ? "],\n" : "\n\t],\n";
  out += "\t\"edges\":[";
  for (std::size_t i = 0; i < doc.Edges.size(); ++i) {
    const TCanvasEdge& e = doc.Edges[i];
    out += i ? ",\n\t\t{" : "\n\t\t{";
    Field(out, "id", e.Id, true);
    Field(out, "fromNode", e.FromNode);
    Optional(out, "fromSide", e.FromSide);
    Optional(out, "fromEnd", e.FromEnd);
    Field(out, "toNode", e.ToNode);
    Optional(out, "toSide", e.ToSide);
    Optional(out, "toEnd", e.ToEnd);
    Optional(out, "color", e.Color);
    Optional(out, "label", e.Label);
    Optional(out, "jexRelation", e.JexRelation);
    // Handles, style and width go out together, matching ReadLine, which takes the other two only
    // along with the handles.
    if (e.JexLine) {
      out += ",\"jexHandles\":[";
      for (int k = 0; k < 4; ++k)
        out += (k ? "," : "") + QByteArray::number(e.JexHandles[k]);
      out += ']';
      Field(out, "jexStyle", e.JexStyle);
      Field(out, "jexWidth", e.JexWidth);
    }
    out += '}';
  }
  out += doc.Edges.empty() ? "]" : "\n\t]";
  if (doc.JexSheet.Present) {
    const TCanvasSheetInfo& info = doc.JexSheet;
    out += ",\n\t\"jexSheet\":{";
    // The caption is written even when empty, because it is the member without a comma that the
    // rest follow.
    Field(out, "caption", info.Caption, true);
    Optional(out, "color", info.Color);
    Field(out, "width", info.Width);
    Field(out, "height", info.Height);
    Field(out, "zoom", info.Zoom);
    if (info.Index >= 0)
      Field(out, "index", info.Index);
    Optional(out, "description", info.Description);
    out += '}';
  }
  if (!doc.JexProject.isEmpty()) {
    out += ",\n\t";
    // The comma is already written, ahead of the line break, hence the first flag.
    Field(out, "jexProject", doc.JexProject, true);
  }
  out += "\n}\n";
  return out;
}

void WriteCanvasFile(const TCanvasDocument& doc, const QString& fileName) {
  // The whole text exists before the file is opened, so only the disk can fail from there on.
  const QByteArray json = WriteCanvas(doc);
  TAsideFile f(fileName);
  f.Write(json.constData(), json.size());
  f.Commit();
}

// Red sits in the lowest byte: 0x0000D0FF gives "#ffd000". Bits above the lower 24 are ignored.
// The masks hold each part to two digits, so the text and its terminator fill the buffer exactly.
QString CanvasColor(unsigned bgr) {
  const unsigned r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  return QString::fromLatin1(buf);
}

// Accepts a single digit "1" to "6" or "#" with six hex digits in either case. On false, bgr is
// left untouched.
bool ParseCanvasColor(const QString& text, unsigned& bgr) {
  // The presets' shades are left to each program; these are the usual ones.
  static const unsigned presets[6] = {0x004040FB, 0x000080FF, 0x0000D0FF, 0x0040C040, 0x00C0C040, 0x00C04090};
  if (text.size() == 1 && text[0] >= QLatin1Char('1') && text[0] <= QLatin1Char('6')) {
    // The digit counts from 1 and the table from 0: "3" takes entry 2, 0x0000D0FF.
    bgr = presets[text[0].unicode() - '1'];
    return true;
  }
  if (text.size() != 7 || text[0] != QLatin1Char('#'))
    return false;
  bool ok = false;
  const unsigned rgb = text.mid(1).toUInt(&ok, 16);
  // toUInt alone is too lenient: it would also take a sign, spaces or a 0x prefix, as in "#+12345"
  // or "#0x12ab". Characters beyond ASCII are swapped for 'g', which is no hex digit, because
  // isxdigit is defined only for unsigned char values and EOF.
  for (int i = 1; i < 7; ++i)
    if (!isxdigit(text[i].unicode() < 128 ? text[i].unicode() : 'g'))
      return false;
  if (!ok)
    return false;
  // Swaps red and blue and leaves green in place: "#ffd000" is 0xFFD000 and becomes 0x0000D0FF,
  // the reverse of CanvasColor.
  bgr = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return true;
}
