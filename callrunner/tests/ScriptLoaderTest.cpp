// Loading a line's scripts: default script, missing and invalid files, the
// beep file and paths written with backslashes and other letter case.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "callrunner/scripts/ScriptLoader.h"
#include "flowcore/clsGeneral.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

namespace {

class CallrunnerScriptLoader : public testing::Test {
 protected:
  QString write(const QString& relative, const QByteArray& text) {
    const QString path = QDir(folder_).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  ScriptLoader::Result load(const QString& path) {
    lines_.clear();
    return ScriptLoader::LoadScriptFile(path, folder_, [this](const QString& l) { lines_ << l; });
  }
  bool isDefault(const ScriptLoader::Result& r, const QString& key) {
    auto script = r.scriptSet ? r.scriptSet->Item(key) : nullptr;
    if (!script || script->Count() != 2) return false;
    auto start = script->Item(clsGeneral::STATE_CONNECTED());
    return start &&
           start->getModule()->Properties().Item("NextModule").Value().toString() ==
               clsGeneral::STATE_END() &&
           script->Item(clsGeneral::STATE_END())->ModuleType() == mtTerminate;
  }

  QString folder_ = testenv::scratchFolder();
  QStringList lines_;
};

TEST_F(CallrunnerScriptLoader, FallsBackToTheDefaultScript) {
  write("folder.qvs/x", "");
  struct Case {
    QString path;
    QStringList log;
  };
  const Case cases[] = {
      {"", {"Processing Script :: ", "Default Script Added"}},
      {folder_ + "/missing.qvs",
       {"Processing Script :: " + folder_ + "/missing.qvs", "Script Not Found ",
        "Default Script Added"}},
      {folder_ + "\\folder.qvs\\",
       {"Processing Script :: " + folder_ + "\\folder.qvs\\", "Script Not Found ",
        "Default Script Added"}},
  };
  for (const Case& c : cases) {
    const auto result = load(c.path);
    EXPECT_TRUE(isDefault(result, c.path)) << c.path.toStdString();
    EXPECT_EQ(lines_, c.log);
    EXPECT_TRUE(result.beepFile.isEmpty());
  }
}

TEST_F(CallrunnerScriptLoader, AnInvalidScriptIsLoggedWithItsReasonAndLine) {
  const QString path = write("bad.qvs", "[Connected]\r\nType=1\r\nNoSuchProperty=1\r\n");
  const auto result = load(path);
  EXPECT_TRUE(isDefault(result, path));
  ASSERT_EQ(lines_.size(), 4);
  EXPECT_EQ(lines_[1], "Invalid Script");
  EXPECT_TRUE(lines_[2].contains("line 3")) << lines_[2].toStdString();
  EXPECT_EQ(lines_[3], "Default Script Added");
}

TEST_F(CallrunnerScriptLoader, ReadsTheMainScriptThroughBackslashesAndCaseAndTakesItsBeep) {
  write("Scripts/Main.qvs",
        "[Connected]\r\nType=1\r\nNextModule=[End Call]\r\n\r\n[End Call]\r\nType=0\r\n\r\n"
        "[LinkScript]\r\nType=98\r\nBeepFileName=Greeting\\Tone.wav\r\n");
  const auto result = load("scripts\\main.QVS");
  ASSERT_TRUE(result.scriptSet);
  EXPECT_FALSE(isDefault(result, result.mainKey));
  ASSERT_TRUE(result.scriptSet->Item(result.mainKey));
  EXPECT_EQ(result.beepFile, "Greeting\\Tone.wav");
  EXPECT_EQ(lines_.last(), "Beep File : Greeting\\Tone.wav");
}

// A linked script is found through backslashes and letter case, and kept
// under the path the main script stores, which is what an open-script
// module names.
TEST_F(CallrunnerScriptLoader, ReadsLinkedScriptsThroughBackslashesAndCase) {
  write("Scripts/Sub/Linked.qvs", "[Connected]\r\nType=1\r\n");
  const QString main = write("Scripts/Main.qvs",
                             "[Connected]\r\nType=1\r\n\r\n[LinkScript]\r\nType=98\r\nAddScript="
                             "scripts\\sub\\linked.QVS\r\n");
  const auto result = load(main);
  ASSERT_TRUE(result.scriptSet);
  EXPECT_TRUE(result.scriptSet->Item("scripts\\sub\\linked.QVS"));
  EXPECT_EQ(lines_, QStringList{"Processing Script :: " + main});
}

TEST_F(CallrunnerScriptLoader, AScriptWithoutBeepKeepsTheDefault) {
  const QString path = write("plain.qvs", "[Connected]\r\nType=1\r\n");
  const auto result = load(path);
  EXPECT_TRUE(result.beepFile.isEmpty());
  EXPECT_EQ(lines_, QStringList{"Processing Script :: " + path});
}

}  // namespace
