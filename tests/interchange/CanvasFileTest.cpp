/*
 * Checks the canvas reader and writer on their own, with no project involved. Malformed input goes
 * through a table of small JSON texts, each paired with a fragment of the error it must raise.
 * Documents built in memory are written, read back and compared by value, so a field dropped on
 * either side shows up as a difference. The colour test covers the conversion between canvas
 * colour texts and the program's numbers in both directions.
 */
#include "CanvasFile.h"
#include "InterchangeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Gives the refusal's text, or a marker when the input was read without complaint. The marker
// contains none of the expected fragments, so a wrongly accepted case fails and its output says
// so. Exceptions of other types are not caught here and fail the whole test.
std::string ReadError(const QByteArray& json) {
  try {
    ReadCanvas(json);
  } catch (const EInterchange& e) {
    return e.what();
  }
  return "(accepted)";
}

// The argument is spliced in unchanged, braces and commas included: "3" gives {"nodes":[3]}, a
// node that is no object, and two objects joined by a comma give two nodes.
QByteArray Node(const char* fields) {
  return QByteArray("{\"nodes\":[") + fields + "]}";
}
} // namespace

TEST(CanvasFile, BadInputIsRefusedWithWhatIsWrong) {
  // A valid node. Joined to itself it makes the duplicate id case, where the error has to name
  // node 2, since messages count from 1.
  const QByteArray ok = R"({"id":"a","type":"text","x":0,"y":0,"width":10,"height":10,"text":"t"})";
  // Message is only a part of the expected error, so wording around it may change freely. The last
  // case is 100 MiB of opening brackets: a parser that recursed once per bracket would run out of
  // stack, so depth has to be limited before that.
  const struct {
    const char* Name;
    QByteArray Json;
    const char* Message;
  } cases[] = {
      {"not JSON", "hello", "The file is not JSON"},
      {"cut short", R"({"nodes":[{"id":"a")", "The file is not JSON"},
      {"a list at the top", "[]", "must hold one object"},
      {"nodes not a list", R"({"nodes":{}})", "\"nodes\" must be a list, not an object"},
      {"edges not a list", R"({"edges":"x"})", "\"edges\" must be a list, not a string"},
      {"node not an object", Node("3"), "Node 1 must be an object, not a number"},
      {"missing id", Node(R"({"type":"text","x":0,"y":0,"width":1,"height":1,"text":""})"), "Node 1 has no \"id\""},
      {"id a number", Node(R"({"id":7,"type":"text"})"), "Node 1: \"id\" must be a string, not a number"},
      {"empty id", Node(R"({"id":"","type":"text"})"), "Node 1 has an empty \"id\""},
      {"duplicate id", Node(ok + "," + ok), "Node 2 (\"a\"): the id is used by an earlier node too"},
      {"unknown type", Node(R"({"id":"a","type":"shape","x":0,"y":0,"width":1,"height":1})"), "the type \"shape\" is none of"},
      {"x a string", Node(R"({"id":"a","type":"text","x":"0","y":0,"width":1,"height":1,"text":""})"), "\"x\" must be a number, not a string"},
      {"missing height", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"text":""})"), "Node 1 (\"a\") has no \"height\""},
      {"zero width", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":0,"height":1,"text":""})"), "\"width\" is 0, outside 1 to 100000"},
      {"absurd height", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"height":1e300,"text":""})"), "\"height\" is 1e+300, outside"},
      {"absurd x", Node(R"({"id":"a","type":"text","x":-2e9,"y":0,"width":1,"height":1,"text":""})"), "\"x\" is -2000000000, outside -10000000 to 10000000"},
      {"text missing", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"height":1})"), "has no \"text\""},
      {"file missing", Node(R"({"id":"a","type":"file","x":0,"y":0,"width":1,"height":1})"), "has no \"file\""},
      {"url not a string", Node(R"({"id":"a","type":"link","x":0,"y":0,"width":1,"height":1,"url":[]})"), "\"url\" must be a string, not a list"},
      {"bad colour", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"height":1,"text":"","color":"red"})"), "\"color\" is \"red\""},
      {"colour preset 7", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"height":1,"text":"","color":"7"})"), "neither \"1\" to \"6\""},
      {"bad background style", Node(R"({"id":"g","type":"group","x":0,"y":0,"width":1,"height":1,"backgroundStyle":"tile"})"), "\"backgroundStyle\" is \"tile\""},
      {"edge without id", R"({"edges":[{"fromNode":"a","toNode":"b"}]})", "Edge 1 has no \"id\""},
      {"edge without toNode", R"({"edges":[{"id":"e","fromNode":"a"}]})", "Edge 1 (\"e\") has no \"toNode\""},
      {"duplicate edge id", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b"},{"id":"e","fromNode":"a","toNode":"b"}]})", "Edge 2 (\"e\"): the id is used by an earlier edge too"},
      {"bad side", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","fromSide":"middle"}]})", "\"fromSide\" is \"middle\""},
      {"bad end", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","toEnd":"circle"}]})", "\"toEnd\" is \"circle\""},
      {"label a number", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","label":1}]})", "\"label\" must be a string"},
      {"handles not four", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","jexHandles":[1,2,3]}]})", "Edge 1 (\"e\"): \"jexHandles\" must be a list of four numbers"},
      {"handle a string", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","jexHandles":[1,2,3,"4"]}]})", "\"jexHandles\" must be a list of four numbers"},
      {"line width 11", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","jexHandles":[1,2,3,4],"jexWidth":11}]})", "\"jexWidth\" is 11, outside 1 to 10"},
      {"relation a number", R"({"edges":[{"id":"e","fromNode":"a","toNode":"b","jexRelation":3}]})", "\"jexRelation\" must be a string"},
      {"note id a number", Node(R"({"id":"a","type":"text","x":0,"y":0,"width":1,"height":1,"text":"","jexNote":3})"), "\"jexNote\" must be a string"},
      {"sheet not an object", R"({"jexSheet":[]})", "\"jexSheet\" must be an object, not a list"},
      {"sheet width 0", R"({"jexSheet":{"caption":"S","width":0}})", "\"jexSheet\": \"width\" is 0"},
      {"deep nesting", QByteArray(100 * 1024 * 1024, '['), "The file is not JSON: too deeply nested"},
  };
  for (const auto& c : cases) {
    // One bad case does not stop the others: the check below records a failure, with the case's
    // name and the actual message, and the loop goes on.
    const std::string message = ReadError(c.Json);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Name << ": " << message;
  }
}

TEST(CanvasFile, ReadsWhatTheFormatAllows) {
  // Both lists may be missing; fractions are rounded; unknown keys are ignored.
  EXPECT_TRUE(ReadCanvas("{}").Nodes.empty());
  // The two literals are joined by the compiler; the comma that ends the first one separates the
  // two nodes.
  const TCanvasDocument doc = ReadCanvas(Node(
      R"({"id":"a","type":"text","x":-3.6,"y":2.4,"width":10,"height":10,"text":"t","extra":{"z":1}},)"
      R"({"id":"g","type":"group","x":0,"y":0,"width":5,"height":5,"background":"b.png","backgroundStyle":"cover"})"));
  ASSERT_EQ(doc.Nodes.size(), 2u);
  // Rounded to the nearest whole number, not cut off: -3.6 becomes -4, where truncation would give
  // -3.
  EXPECT_EQ(doc.Nodes[0].X, -4);
  EXPECT_EQ(doc.Nodes[0].Y, 2);
  // The group has no "label" key, which is allowed and reads as an empty text.
  EXPECT_EQ(doc.Nodes[1].Label, "");
}

TEST(CanvasFile, WrittenTextReadsBackTheSame) {
  TCanvasDocument doc;
  TCanvasNode n;
  // The quote must be escaped in the id, and again in the edge that refers to it.
  n.Id = QStringLiteral("n\"1");
  n.Type = QStringLiteral("text");
  n.X = -5;
  n.Y = 7;
  n.Width = 30;
  n.Height = 40;
  n.Color = QStringLiteral("#a0b0c0");
  // Holds what JSON must escape (line break, tab, backslash, a control character) and a character
  // that takes two UTF-16 units. The space after \x01 is needed: a hex escape swallows each hex
  // digit that follows, so the c of "ctl" would become part of it.
  n.Text = QStringLiteral("line\none\ttab \\ back \x01 ctl — dash \U0001F600");
  doc.Nodes.push_back(n);
  // The copy brings position, size and colour along; the id has to change, because a repeated one
  // is refused on reading.
  TCanvasNode f = n;
  f.Id = QStringLiteral("f");
  f.Type = QStringLiteral("file");
  f.Text.clear();
  f.File = QStringLiteral("a/b.pdf");
  f.Subpath = QStringLiteral("#x");
  doc.Nodes.push_back(f);
  TCanvasEdge e;
  e.Id = QStringLiteral("e");
  e.FromNode = n.Id;
  e.ToNode = f.Id;
  e.FromSide = QStringLiteral("top");
  e.ToEnd = QStringLiteral("arrow");
  e.Label = QStringLiteral("läbel");
  e.Color = QStringLiteral("3");
  doc.Edges.push_back(e);
  const TCanvasDocument again = ReadCanvas(WriteCanvas(doc));
  EXPECT_EQ(again.Nodes, doc.Nodes);
  EXPECT_EQ(again.Edges, doc.Edges);

  QTemporaryDir dir;
  WriteCanvasFile(doc, dir.filePath(QStringLiteral("x.canvas")));
  EXPECT_EQ(ReadCanvasFile(dir.filePath(QStringLiteral("x.canvas"))).Edges, doc.Edges);
  // Without the ADD_FAILURE a read that wrongly succeeds would pass unnoticed. The expected text
  // has the bare file name right after "Cannot open", so a message giving the full path would not
  // match.
  try {
    ReadCanvasFile(dir.filePath(QStringLiteral("missing.canvas")));
    ADD_FAILURE() << "a missing file was read";
  } catch (const EInterchange& ex) {
    EXPECT_NE(std::string(ex.what()).find("Cannot open missing.canvas"), std::string::npos) << ex.what();
  }
}

TEST(CanvasFile, OurOwnFieldsReadBackAndOthersIgnoreThem) {
  TCanvasDocument doc;
  TCanvasNode n;
  n.Id = QStringLiteral("n1");
  n.Type = QStringLiteral("text");
  n.Width = n.Height = 10;
  n.Text = QStringLiteral("t");
  n.JexNote = QStringLiteral("7");
  // The second copy gets its own id, but both keep the same JexNote: unlike "id", that field may
  // repeat within a file.
  doc.Nodes = {n, n};
  doc.Nodes[1].Id = QStringLiteral("n2");
  TCanvasEdge e;
  e.Id = QStringLiteral("e1");
  e.FromNode = QStringLiteral("n1");
  e.ToNode = QStringLiteral("n2");
  e.JexRelation = QStringLiteral("assumes");
  e.JexLine = true;
  e.JexStyle = 0;
  e.JexWidth = 4;
  e.JexHandles[0] = -3;
  e.JexHandles[3] = 99;
  // Follows an edge that has line data and carries none itself, so values left over from the
  // previous edge would make the comparison fail.
  TCanvasEdge plain;
  plain.Id = QStringLiteral("e2");
  plain.FromNode = e.FromNode;
  plain.ToNode = e.ToNode;
  doc.Edges = {e, plain};
  // These values go by position, so a field added or moved in the struct changes what they mean
  // here.
  doc.JexSheet = {true, QStringLiteral("Plan"), QStringLiteral("#102030"), 500, 400, 120, 3, QStringLiteral("**Why** we plan")};
  doc.JexProject = QStringLiteral("/home/ann/plan.jex");
  const TCanvasDocument again = ReadCanvas(WriteCanvas(doc));
  EXPECT_EQ(again.Nodes, doc.Nodes);
  EXPECT_EQ(again.Edges, doc.Edges);
  EXPECT_EQ(again.JexSheet, doc.JexSheet);
  EXPECT_EQ(again.JexProject, doc.JexProject);
  // A file of another program has none of them.
  const TCanvasDocument other = ReadCanvas(R"({"nodes":[],"edges":[{"id":"e","fromNode":"a","toNode":"b"}]})");
  // Presence is told by flags, not by zero values, so a foreign file can be distinguished from one
  // that stores zeros.
  EXPECT_FALSE(other.JexSheet.Present);
  EXPECT_FALSE(other.Edges[0].JexLine);
  EXPECT_TRUE(other.JexProject.isEmpty());
}

// Colour numbers hold red in the lowest byte: "#ff8000" has red ff, green 80 and blue 00, which
// gives 0x000080FF. The refused texts include one digit too few or too many, a missing "#", and a
// plus sign among the digits, which a general number parser may accept.
TEST(CanvasFile, Colours) {
  const struct {
    const char* Text;
    bool Ok;
    unsigned Bgr;
  } cases[] = {
      {"#ff8000", true, 0x000080FF}, {"#FF8000", true, 0x000080FF}, {"#000000", true, 0},
      {"1", true, 0x004040FB},       {"6", true, 0x00C04090},       {"0", false, 0},
      {"#ff800", false, 0},          {"#ff80001", false, 0},        {"#gg0000", false, 0},
      {"ff8000", false, 0},          {"#+f8000", false, 0},         {"", false, 0},
  };
  for (const auto& c : cases) {
    // A start value that no case expects. Starting from 0, a parser that never stored its result
    // would still pass for "#000000".
    unsigned bgr = 0xDEAD;
    EXPECT_EQ(ParseCanvasColor(QString::fromLatin1(c.Text), bgr), c.Ok) << c.Text;
    // After a refusal only the return value is checked; what bgr then holds is left open.
    if (c.Ok) {
      EXPECT_EQ(bgr, c.Bgr) << c.Text;
    }
  }
  EXPECT_EQ(CanvasColor(0x000080FF).toStdString(), "#ff8000");
  // Three different bytes, so any swap of channels shows: the lowest, 12, is written first.
  EXPECT_EQ(CanvasColor(0x00563412).toStdString(), "#123456");
}
