// The save of a project: the header and the six data files are replaced together or not at all.
#include <filesystem>

#include <gtest/gtest.h>

#include "IniFile.h"
#include "ModelTestSupport.h"

namespace fs = std::filesystem;

TEST(SaveHeaderTest, TheSaveWritesTheHeaderKeepingWhatElseItHolds) {
  struct Case {
    const char* Name;
    std::string Before;  // empty: no header yet
    std::string After;
  };
  const Case cases[] = {
      {"new", "", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"exported", "[JEX]\r\nVersion=6.0\r\n[DEFAULTS]\r\nGrid=Yes\r\n", "[JEX]\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
      {"own keys", "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\n",
       "; mine\r\n[Mine]\r\nKeep=yes\r\n[JEX]\r\nOwner=me\r\nVersion=7.0\r\n[DEFAULTS]\r\nGrid=No\r\n"},
  };
  for (const Case& c : cases) {
    TTempDir dir;
    const std::string name = dir / "P.v2.jex";
    if (!c.Before.empty()) WriteBytes(name, c.Before);
    TSmallProject s;
    s.P.SaveProject(name);
    EXPECT_EQ(ReadBytes(name), c.After) << c.Name;
    EXPECT_TRUE(fs::exists(dir / "P_Not.dat")) << c.Name;
  }
}

TEST(SaveHeaderTest, ABackupCopyWritesNoHeader) {
  TTempDir dir;
  TSmallProject s;
  s.P.SaveCopy(dir / "B.jex");
  EXPECT_FALSE(fs::exists(dir / "B.jex"));
  EXPECT_TRUE(fs::exists(dir / "B_Lnk.dat"));
}
