// Loading a line's scripts: default script, missing and invalid files, the
// beep file and paths written with backslashes and other letter case; the
// shared copies of script sets and when they are read again; loads off the
// main thread that no file can stall.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <thread>

#include "callrunner/scripts/ScriptLoadWorker.h"
#include "callrunner/scripts/ScriptLoader.h"
#include "callrunner/scripts/ScriptSetCache.h"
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

// Writes the bytes into the file in place (the inode stays) and gives it
// the modification time.
void rewrite(const QString& fileName, const QByteArray& bytes, const timespec& modified) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  const timespec times[2] = {modified, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
}

// Points the symlink at the target in one step, as a deployment would.
void pointLink(const QString& link, const QString& target) {
  const QByteArray staged = QFile::encodeName(link + ".new");
  ::unlink(staged.constData());
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), staged.constData()), 0);
  ASSERT_EQ(::rename(staged.constData(), QFile::encodeName(link).constData()), 0);
}

QString descriptionOf(const ScriptLoader::Result& result) {
  const auto script = result.scriptSet ? result.scriptSet->Item(result.mainKey) : nullptr;
  const auto start = script ? script->Item(clsGeneral::STATE_CONNECTED()) : nullptr;
  return start ? start->getModule()->Description() : QString();
}

// Lines on an unchanged file share one copy; a file changed in any way, even
// keeping its size and modification time, is read again. The files are
// written well before they are first read, so their stamps are settled and
// only the stamps can tell the change.
TEST_F(CallrunnerScriptLoader, ASharedSetIsReadAgainWhenItsFileChangedKeepingSizeAndTime) {
  const timespec modified{1700000000, 0};
  const QByteArray before = "[Connected]\r\nType=1\r\nDescription=AAAA\r\n";
  const QByteArray after = "[Connected]\r\nType=1\r\nDescription=BBBB\r\n";
  struct Case {
    QString main;
    std::function<void()> change;
  };
  const QString inPlace = QDir(folder_).filePath("in-place.qvs");
  const QString link = QDir(folder_).filePath("link.qvs");
  const QString first = QDir(folder_).filePath("first.qvs");
  const QString second = QDir(folder_).filePath("second.qvs");
  rewrite(inPlace, before, modified);
  rewrite(first, before, modified);
  rewrite(second, after, modified);
  pointLink(link, first);
  const Case cases[] = {
      {inPlace, [&] { rewrite(inPlace, after, modified); }},
      {link, [&] { pointLink(link, second); }},
  };
  QTest::qWait(150);  // beyond the kernel's coarse clock step

  const auto log = [](const QString&) {};
  for (const Case& c : cases) {
    const auto firstLoad = ScriptSetCache::instance().load(c.main, folder_, log);
    const auto shared = ScriptSetCache::instance().load(c.main, folder_, log);
    ASSERT_EQ(descriptionOf(firstLoad), "AAAA") << c.main.toStdString();
    EXPECT_EQ(shared.scriptSet, firstLoad.scriptSet) << c.main.toStdString();
    c.change();
    const auto changed = ScriptSetCache::instance().load(c.main, folder_, log);
    EXPECT_EQ(descriptionOf(changed), "BBBB") << c.main.toStdString();
    EXPECT_NE(changed.scriptSet, firstLoad.scriptSet) << c.main.toStdString();
  }
}

// A file changed within the kernel's clock step of its last change may keep
// its whole stamp: a set read that soon is never served again unread.
TEST_F(CallrunnerScriptLoader, ASetOfAFreshlyWrittenFileIsNotTrusted) {
  const timespec modified{1700000000, 0};
  const QString main = QDir(folder_).filePath("fresh.qvs");
  const auto log = [](const QString&) {};
  rewrite(main, "[Connected]\r\nType=1\r\nDescription=AAAA\r\n", modified);
  const auto firstLoad = ScriptSetCache::instance().load(main, folder_, log);
  rewrite(main, "[Connected]\r\nType=1\r\nDescription=BBBB\r\n", modified);
  EXPECT_EQ(descriptionOf(ScriptSetCache::instance().load(main, folder_, log)), "BBBB");
}

// Loads through the worker, as the lines ask: answers arrive on this thread
// in the order the loads end.
class CallrunnerScriptLoadWorker : public CallrunnerScriptLoader {
 protected:
  void ask(const QString& name, const QString& scriptFile) {
    ++asked_;
    ScriptLoadWorker::instance().load(
        scriptFile, folder_, &receiver_,
        [this, name](quint64, const ScriptLoader::Result& result) {
          order_ << name;
          results_.insert(name, result);
        });
  }
  bool allAnswered() {
    return QTest::qWaitFor([this] { return order_.size() == asked_; }, 120000);
  }
  QString pipe(const QString& name) {
    const QString path = QDir(folder_).filePath(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
  }
  QString symlinkTo(const QString& name, const QString& target) {
    const QString path = QDir(folder_).filePath(name);
    EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
              0);
    return path;
  }
  // Lets loads that wait in open() go, so a failing test still ends.
  void releasePipes(const QStringList& pipes) {
    for (const QString& path : pipes) {
      const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }

  QObject receiver_;
  int asked_ = 0;
  QStringList order_;
  QHash<QString, ScriptLoader::Result> results_;
};

TEST_F(CallrunnerScriptLoadWorker, APipeOrASymlinkToOneIsRefusedWhileAnotherLoadCompletes) {
  const QString fifo = pipe("pipe.qvs");
  const QString link = symlinkTo("pipe-link.qvs", fifo);
  const QString linksPipe = write("links-pipe.qvs",
                                  "[Connected]\r\nType=1\r\n\r\n[LinkScript]\r\nType=98\r\n"
                                  "AddScript=pipe.qvs\r\nAddScript=pipe-link.qvs\r\n");
  const QString plain = write("plain.qvs", "[Connected]\r\nType=1\r\n");
  ask("pipe", fifo);
  ask("link", link);
  ask("links-pipe", linksPipe);
  ask("plain", plain);
  const bool answered = allAnswered();
  releasePipes({fifo});
  ASSERT_TRUE(answered) << order_.join(", ").toStdString();

  EXPECT_TRUE(isDefault(results_["pipe"], fifo));
  EXPECT_TRUE(isDefault(results_["link"], link));
  ASSERT_TRUE(results_["links-pipe"].scriptSet);
  EXPECT_EQ(results_["links-pipe"].scriptSet->Count(), 1);
  EXPECT_FALSE(isDefault(results_["plain"], plain));
  const QString log = testenv::logText();
  for (const QString& refused : {fifo, link})
    EXPECT_TRUE(log.contains("Invalid Script: " + refused + ": The file is not a regular file"))
        << refused.toStdString();
}

// Twenty lines start on a script that takes long to read (tens of thousands
// of digit menus), then one line on a small script: the twenty share one
// load on one thread, so the small script's answer comes first. Every line
// that asked gets the big set and its log lines.
TEST_F(CallrunnerScriptLoadWorker, ManyLinesOnASlowScriptDoNotDelayAnotherLinesSmallScript) {
  QByteArray text = "[Connected]\r\nType=1\r\nNextModule=[Menu 0]\r\n";
  for (int i = 0; i < 30000; ++i)
    text += QStringLiteral("\r\n[Menu %1]\r\nType=4\r\nOnDigit1=[Menu %2]\r\n")
                .arg(i)
                .arg(i + 1)
                .toUtf8();
  const QString big = write("big.qvs", text);
  const QString small = write("small.qvs", "[Connected]\r\nType=1\r\n");
  for (int line = 0; line < 20; ++line) ask(QStringLiteral("big %1").arg(line), big);
  ask("small", small);
  ASSERT_TRUE(allAnswered());

  EXPECT_EQ(order_.first(), "small");
  const auto bigSet = results_["big 0"].scriptSet;
  ASSERT_TRUE(bigSet);
  EXPECT_EQ(bigSet->Item(1)->Count(), 30001);
  for (int line = 1; line < 20; ++line)
    EXPECT_EQ(results_[QStringLiteral("big %1").arg(line)].scriptSet, bigSet);
  EXPECT_EQ(testenv::logText().count("Processing Script :: " + big + "\r\n"), 20);
}

}  // namespace
