#include <gtest/gtest.h>

#include <QDir>

#include "LineconfTestFiles.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"
#include "tests/support/TestEnvironment.h"

using lineconf::clsGeneral;
using lineconf::PathResolver;

namespace {

// A folder tree whose names differ in letter case from how scripts name them.
class LineconfPath : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testenv::scratchFolder() + "/paths";
    QDir(root_).removeRecursively();
    for (const char* file : {"Greeting/beep.wav", "Prompts/Sub Dir/Hello.WAV", "Scripts/main.qvs"})
      ASSERT_TRUE(lineconftest::writeFile(root_ + "/" + file, "x"));
    ASSERT_TRUE(QDir().mkpath(root_ + "/Empty Folder"));
  }

  QString root_;
};

TEST_F(LineconfPath, ResolvesSeparatorsAndLetterCase) {
  struct Case {
    const char* path;
    bool relativeToRoot;   // the path is relative and resolved inside the root
    const char* expected;  // relative to the root
  };
  const Case cases[] = {
      {"Greeting/beep.wav", true, "Greeting/beep.wav"},
      {"greeting/beep.wav", true, "Greeting/beep.wav"},
      {"greeting\\BEEP.WAV", true, "Greeting/beep.wav"},
      {"prompts\\sub dir\\hello.wav", true, "Prompts/Sub Dir/Hello.WAV"},
      {"PROMPTS/Sub Dir/", true, "Prompts/Sub Dir/"},
      {"greeting/missing.wav", true, "Greeting/missing.wav"},
      {"nowhere\\beep.wav", true, "nowhere/beep.wav"},
      {"greeting/beep.wav/more", true, "Greeting/beep.wav/more"},
      {"/GREETING/Beep.wav", false, "Greeting/beep.wav"},
      {"/scripts\\MAIN.QVS", false, "Scripts/main.qvs"},
      {"/Scripts/other.qvs", false, "Scripts/other.qvs"},
  };
  // Each path alone, and all of them twice through one resolver that keeps
  // what it saw of the folders: the same answers.
  PathResolver shared;
  for (int pass = 0; pass < 3; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + " pass " + std::to_string(pass));
      const QString path = QString::fromUtf8(c.path);
      const QString base = c.relativeToRoot ? root_ : QString();
      const QString full = c.relativeToRoot ? path : root_ + path;
      const QString resolved =
          pass == 0 ? PathResolver::resolve(full, base) : shared.resolvePath(full, base);
      EXPECT_EQ(resolved, root_ + "/" + c.expected);
    }
  }
}

// Names that differ only in letter case: the first in name order is chosen,
// by a lone lookup and by a resolver that has listed the folder before; a
// folder is matched only by a folder.
TEST_F(LineconfPath, OfNamesDifferingInCaseTheFirstIsChosenEveryTime) {
  for (const char* file : {"Twins/hello.wav", "Twins/Hello.wav", "Twins/HELLO.wav",
                           "Mixed/data", "Mixed/DATA/inside.txt"})
    ASSERT_TRUE(lineconftest::writeFile(root_ + "/" + file, "x"));
  PathResolver shared;
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    auto resolve = [&](const char* path) {
      return pass == 0 ? PathResolver::resolve(path, root_) : shared.resolvePath(path, root_);
    };
    EXPECT_EQ(resolve("twins/hElLo.WAV"), root_ + "/Twins/HELLO.wav");
    EXPECT_EQ(resolve("mixed/Data/inside.txt"), root_ + "/Mixed/DATA/inside.txt");
    EXPECT_EQ(resolve("mixed/Data"), root_ + "/Mixed/DATA");
  }
}

TEST_F(LineconfPath, AbsolutePathIgnoresTheBaseFolderAndEmptyPathStaysEmpty) {
  EXPECT_EQ(PathResolver::resolve(root_ + "/greeting/beep.wav", "/somewhere/else"),
            root_ + "/Greeting/beep.wav");
  EXPECT_EQ(PathResolver::resolve("", root_), "");
}

TEST_F(LineconfPath, RelativePathWithoutBaseStaysRelative) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(root_));
  const QString resolved = PathResolver::resolve("GREETING\\beep.wav");
  QDir::setCurrent(previous);
  EXPECT_EQ(resolved, "Greeting/beep.wav");
}

TEST_F(LineconfPath, ApplicationFolderIsTheBaseWhenAsked) {
  ASSERT_TRUE(lineconftest::writeFile(testenv::appFolder() + "/Greeting/beep.wav", "x"));
  EXPECT_EQ(PathResolver::resolveInApplicationFolder("greeting\\beep.wav"),
            testenv::appFolder() + "/Greeting/beep.wav");
  EXPECT_TRUE(clsGeneral::IsFileExists("greeting\\beep.wav", testenv::appFolder()));
}

TEST_F(LineconfPath, IsFileExistsIsTrueOnlyForFiles) {
  struct Case {
    QString path;
    bool exists;
  };
  const Case cases[] = {
      {root_ + "/Greeting/beep.wav", true},
      {root_ + "\\greeting\\BEEP.wav", true},
      {root_ + "/Greeting", false},
      {root_ + "/Empty Folder", false},
      {root_ + "/Greeting/missing.wav", false},
      {root_ + "/Greeting/beep.wav/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(clsGeneral::IsFileExists(c.path), c.exists);
    EXPECT_EQ(PathResolver::resolveFile(c.path).isEmpty(), !c.exists);
  }
  EXPECT_TRUE(clsGeneral::IsFileExists("scripts/MAIN.qvs", root_));
  // The file is named as on disk, whether the name was looked at or matched.
  EXPECT_EQ(PathResolver::resolveFile("greeting\\BEEP.wav", root_), root_ + "/Greeting/beep.wav");
  EXPECT_EQ(PathResolver::resolveFile("Greeting/beep.wav", root_), root_ + "/Greeting/beep.wav");
}

TEST(LineconfGeneral, ScriptExtensionHasNoDot) { EXPECT_EQ(clsGeneral::ScriptExtension(), "qvs"); }

}  // namespace
