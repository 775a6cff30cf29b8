// The header file's INI reader and writer keep what they do not change.
#include <gtest/gtest.h>

#include "IniFile.h"
#include "ModelTestSupport.h"

TEST(IniFileTest, WritingKeepsOtherSectionsKeysAndComments) {
  TTempDir dir;
  const std::string name = dir / "P.jex";
  // The line ends are mixed on purpose: saving writes CR LF throughout.
  WriteBytes(name, "; mine\r\n[JEX]\r\nVersion=6.0\r\nOwner = me \r\n\r\n[Other]\nKey=1\n");
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString("jex", "version"), "6.0");
  // Reading trims the blanks around name and value, but the untouched line keeps them when saved.
  EXPECT_EQ(ini.ReadString("JEX", "Owner"), "me");
  EXPECT_EQ(ini.ReadString("JEX", "Missing", "dflt"), "dflt");
  ini.WriteString("JEX", "Version", "7.0");
  // A new key goes behind the last key of its section, before the blank line, while a new section
  // goes to the end of the file.
  ini.WriteString("JEX", "Added", "x");
  ini.WriteString("DEFAULTS", "Grid", "No");
  ini.Save();
  EXPECT_EQ(ReadBytes(name),
            "; mine\r\n[JEX]\r\nVersion=7.0\r\nOwner = me \r\nAdded=x\r\n\r\n[Other]\r\nKey=1\r\n[DEFAULTS]\r\nGrid=No\r\n");
  EXPECT_EQ(TIniFile(name).ReadString("DEFAULTS", "Grid"), "No");
}

TEST(IniFileTest, AMissingFileStartsEmptyAndAnUnwritableOneFails) {
  TTempDir dir;
  TIniFile ini(dir / "New.jex");
  EXPECT_FALSE(ini.HasKey("JEX", "Version"));
  ini.WriteString("JEX", "Version", "7.0");
  ini.Save();
  EXPECT_EQ(ReadBytes(dir / "New.jex"), "[JEX]\r\nVersion=7.0\r\n");
  // The missing folder is only noticed by Save, which does not create it.
  TIniFile bad(dir / "no/such/folder.jex");
  bad.WriteString("JEX", "Version", "7.0");
  EXPECT_THROW(bad.Save(), TModelError);
}
