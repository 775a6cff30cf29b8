/*
 * Runs the RTF commands inside the test process, with string streams taking the place of the
 * output and error streams. Command returns the exit code and both texts together. The codes
 * checked are 0 for success, even on damaged RTF, 1 for a file that cannot be read and 2 for a
 * missing file argument.
 */
#include "Commands.h"
#include "DocDump.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct TRun {
  int code;
  std::string out, err;
};

TRun Command(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = RunRtfCommand(args, out, err);
  return {code, out.str(), err.str()};
}

std::string FixturePath(const char* name) { return std::string(JEX_FIXTURES) + "/rtf/" + name; }

TEST(RtfCommand, TextPrintsOneLinePerParagraphInUtf8) {
  const TRun r = Command({"--rtf-text", FixturePath("charsets.rtf")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "\u041F\u0440\u0438\u0432\u0435\u0442\n\u3042\u3044 \u3046\n\u0160\u010D\u0161\n"
                   "\u00E9\u20AC \uF020 \U0001F600 x\u00E9\u00E9\n\u03B1\u03B2\nvisible after bin\n");
}

TEST(RtfCommand, RewritePrintsWhatTheWriterMakes) {
  const TRun r = Command({"--rtf-rewrite", FixturePath("word_table.rtf")});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("{\\rtf1", 0), 0u);
  // The rewritten RTF may differ from the source byte for byte; only the text read back from both
  // must agree.
  EXPECT_EQ(rtf::PlainText(QByteArray::fromStdString(r.out)), rtf::PlainText(Fixture("word_table.rtf")));
}

TEST(RtfCommand, BadInputExitsZeroUnreadableFileExitsOne) {
  const QString dir = qEnvironmentVariable("JEX_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(dir);
  const QString bad = dir + "/bad.rtf";
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Cut off in the middle of a word, with both groups still open.
  f.write("{\\rtf1 {\\b half a docu");
  f.close();
  for (const char* command : {"--rtf-text", "--rtf-rewrite"}) {
    SCOPED_TRACE(command);
    const TRun ok = Command({command, bad.toStdString()});
    EXPECT_EQ(ok.code, 0);
    EXPECT_NE(ok.out.find("half a docu"), std::string::npos);
    const TRun missing = Command({command, dir.toStdString() + "/no-such-file.rtf"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no-such-file.rtf"), std::string::npos);
    EXPECT_TRUE(missing.out.empty());
  }
  EXPECT_EQ(Command({"--rtf-text"}).code, 2);
}

}  // namespace
