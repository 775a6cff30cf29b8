/*
 * Runs the search command in process, on a project saved into a fresh temporary directory, and
 * checks its exit code, its output and error text, and the files left on disk. TProjectDir saves
 * the shared garden fixture and removes the directory at scope end; RunJexinfo captures both
 * streams. Expected codes are 0 for a finished run, even with no hits, 2 for refused arguments or
 * targets, and 1 for a failed write. Tests that must leave nothing behind compare directory
 * listings taken before and after.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "../common/FileSizeLimit.h"
#include "Commands.h"
#include "Container.h"
#include "SearchFixture.h"

namespace fs = std::filesystem;

namespace {

struct TProjectDir {
  fs::path Dir;
  std::string Project;
  TProjectDir() {
    const char* base = std::getenv("JEX_TEST_OUTPUT");
    fs::path root = base ? base : fs::temp_directory_path();
    // mkdtemp creates just the last path component, so the root has to exist first, also when the
    // environment variable names a new directory.
    fs::create_directories(root);
    std::string templ = (root / "jexinfo-search-XXXXXX").string();
    // Replaces the X characters inside templ itself, so the real directory name can be read from
    // templ only after this call.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    Dir = templ;
    TSearchFixture f;
    Project = (Dir / "garden.jex").string();
    std::ofstream(Project) << "[JEX]\r\nVersion=7.0\r\n";
    f.P.SaveProject(Project);
    fs::create_directory(Dir / "out");
    // A lone data file, without a taken.jex beside it, is enough for an export to out/taken.jex to
    // be refused.
    std::ofstream(Dir / "out/taken_Att.dat") << "keep";
  }
  ~TProjectDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test run.
    fs::remove_all(Dir, ec);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Dir)) out.push_back(e.path().string());
    // Directory iteration has no fixed order; sorting lets two listings be compared directly.
    std::sort(out.begin(), out.end());
    return out;
  }
};

int RunJexinfo(std::vector<std::string> args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int code = RunSearchCommand(args, o, e);
  out = o.str();
  err = e.str();
  return code;
}

TEST(JexinfoSearch, BadArgumentsGiveUsageAndWriteNothing) {
  TProjectDir d;
  const std::string p = d.Project;
  const std::string out = (d.Dir / "out/new.jex").string();
  // Each row breaks the syntax in its own way; out/.jex, for example, has the right extension but
  // no name before it.
  const std::vector<std::vector<std::string>> rows = {
      {p, "--search"},
      {p, "--search", "a", "b", "c", "d", "e"},
      {"--search", "a"},
      {p, "--case"},
      {p, "--export", "big", out},
      {p, "--search", "a", "--export", "medium", out},
      {p, "--search", "a", "--export", "big"},
      {p, "--search", "a", "--export", "big", (d.Dir / "out/new.txt").string()},
      {p, "--search", "a", "--export", "big", (d.Dir / "out/.jex").string()},
      {p, "--search", "a", "--search", "b"},
      {p, "--search", "a", "--case", "--case"},
      {p, "--search", "a", "--bogus"},
      {p, "other.jex", "--search", "a"},
  };
  const auto before = d.Files();
  for (const auto& args : rows) {
    std::string o, e;
    EXPECT_EQ(RunJexinfo(args, o, e), 2) << args.size();
    // rfind from position 0 is a prefix test: the usage text must come first.
    EXPECT_EQ(e.rfind("usage: jexinfo PROJECT.jex --search TEXT", 0), 0u) << e;
    EXPECT_EQ(o, "");
  }
  // A target that cannot be written, or an export already there, is refused before writing.
  const std::vector<std::pair<std::string, std::string>> targets = {
      {(d.Dir / "missing/new.jex").string(), "does not exist"},
      {(d.Dir / "out/taken.jex").string(), "already holds a project"},
  };
  for (const auto& [target, message] : targets) {
    std::string o, e;
    EXPECT_EQ(RunJexinfo({p, "--search", "a", "--export", "small", target}, o, e), 2);
    EXPECT_NE(e.find(message), std::string::npos) << e;
  }
  EXPECT_EQ(d.Files(), before);
}

// The number is the item's zero-based place in its own pool. "garden" also lists Apple tree and
// Tree house, because both are placed on Garden plan. Words within one argument are alternatives,
// while separate arguments must all match: Apple tree's text has "Pruning" but no "guide", so that
// search gives the attachment alone.
TEST(JexinfoSearch, PrintsHitsInTreeOrder) {
  TProjectDir d;
  struct {
    std::vector<std::string> Args;
    std::string Out;
  } rows[] = {
      {{"--search", "garden"}, "sheet\t0\tGarden plan\nnote\t0\tApple tree\nnote\t3\tTree house\n"},
      {{"--search", "GARDEN", "--case"}, ""},
      {{"--search", "b\xC3\xa4r"}, "note\t1\tRose bed\n"},  // UTF-8 in, matched against the RTF escape
      {{"--search", "pruning", "guide"}, "attachment\t0\tPruning guide\n"},
      {{"--search", "lilies basil"}, "sheet\t0\tGarden plan\nnote\t2\tHerbs\nattachment\t1\tBasil recipe\n"},
  };
  for (auto& r : rows) {
    // With the project in front, Args[2] is the first search term, which labels a failure below.
    r.Args.insert(r.Args.begin(), d.Project);
    std::string o, e;
    EXPECT_EQ(RunJexinfo(r.Args, o, e), 0) << e;
    EXPECT_EQ(o, r.Out) << r.Args[2];
  }
}

TEST(JexinfoSearch, ExportsTheHits) {
  TProjectDir d;
  const std::string target = (d.Dir / "out/garden-hits.jex").string();
  std::string o, e;
  ASSERT_EQ(RunJexinfo({d.Project, "--search", "garden pruning", "--export", "big", target}, o, e), 0) << e;
  TContainer back;
  back.LoadProject(target);
  EXPECT_EQ(back.SheetCount(), 1);
  EXPECT_EQ(back.NoteCount(), 2);
  // Apple tree and Tree house keep their places on Garden plan; Tree house's second place, on
  // Kitchen, is dropped because that sheet is no hit.
  EXPECT_EQ(back.PositionCount(), 2);
  EXPECT_EQ(back.LinkCount(), 1);
  ASSERT_EQ(back.AttachmentCount(), 1);
  EXPECT_EQ(back.Attachment(0)->Caption(), "Pruning guide");
  EXPECT_EQ(back.Attachment(0)->Note()->Caption(), "Apple tree");

  // A full disk: exit 1 with the reason, and no file of the export, whole or temporary, is left.
  const std::vector<std::string> before = d.Files();
  int code = 0;
  {
    // The limit lives for this block alone, so it covers the export but not the checks after it.
    TFileSizeLimit full(256);
    code = RunJexinfo({d.Project, "--search", "garden pruning", "--export", "big", (d.Dir / "out/full.jex").string()},
                      o, e);
  }
  EXPECT_EQ(code, 1);
  EXPECT_NE(e.find("Cannot write file"), std::string::npos) << e;
  EXPECT_EQ(d.Files(), before);
}

}  // namespace

// Terms and captions in any alphabet: what is typed on the command line is found as it is, and
// hits print as they are spelt; a "?" finds none of them.
TEST(JexinfoSearch, TermsAndCaptionsInAnyAlphabet) {
  TProjectDir d;
  TSearchFixture f;
  f.House->SetCaption("Дом Ωμέγα");
  f.Kitchen->SetCaption("日本の台所");
  const std::string project = (d.Dir / "world.jex").string();
  f.P.SaveProject(project);
  // The third row finds the renamed Kitchen sheet by caption, and notes 1 and 3 through their
  // placement on it.
  const struct {
    std::vector<std::string> Args;
    std::string Out;
  } rows[] = {
      {{"--search", "ΩΜΈΓΑ"}, "note\t3\tДом Ωμέγα\n"},
      {{"--search", "ΩΜΈΓΑ", "--case"}, ""},
      {{"--search", "台所"}, "sheet\t1\t日本の台所\nnote\t1\tRose bed\nnote\t3\tДом Ωμέγα\n"},
      {{"--search", "?"}, ""},
  };
  for (auto r : rows) {
    r.Args.insert(r.Args.begin(), project);
    std::string o, e;
    EXPECT_EQ(RunJexinfo(r.Args, o, e), 0) << e;
    EXPECT_EQ(o, r.Out) << r.Args[2];
  }
}
