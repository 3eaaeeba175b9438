// Loading a script with the scripts it links: depth first, each once, cycles
// ended, unreadable linked scripts left out and reported; a hundred thousand
// links; the stamps that tell a changed file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "flowcore/script/ClsScript.h"

using namespace flowcore;

namespace {

class FlowcoreReadAllScript : public testing::Test {
 protected:
  // A valid script that links the given files (by their full paths).
  QString writeScript(const QString& name, const QStringList& links) {
    QByteArray text = "[Connected]\r\nType=1\r\n\r\n[LinkScript]\r\nType=98\r\n";
    for (const QString& link : links) text += "AddScript=" + path(link).toUtf8() + "\r\n";
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path(name);
  }

  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
};

}  // namespace

TEST_F(FlowcoreReadAllScript, CollectsLinkedScriptsDepthFirstEachOnce) {
  // A links B, a missing file and C; B links A (a cycle) and D; C links B.
  const QString a = writeScript("A.qvs", {"B.qvs", "Missing.qvs", "C.qvs"});
  const QString b = writeScript("B.qvs", {"A.qvs", "D.qvs"});
  const QString c = writeScript("C.qvs", {"b.qvs"});
  const QString d = writeScript("D.qvs", {});
  ClsScript loader;
  auto set = loader.ReadAllScript(a);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 4);
  EXPECT_EQ(set->Item(1), set->Item(a));
  EXPECT_EQ(set->Item(2), set->Item(b));
  EXPECT_EQ(set->Item(3), set->Item(d));
  EXPECT_EQ(set->Item(4), set->Item(c));
  ASSERT_EQ(loader.readErrors().size(), 1);
  EXPECT_EQ(loader.readErrors().first().fileName(), path("Missing.qvs"));
  EXPECT_TRUE(loader.lastError().reason().isEmpty());
}

TEST_F(FlowcoreReadAllScript, TwoScriptsLinkingEachOtherGiveASetOfTwo) {
  const QString a = writeScript("A.qvs", {"B.qvs"});
  writeScript("B.qvs", {"A.qvs"});
  ClsScript loader;
  auto set = loader.ReadAllScript(a);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Count(), 2);
  EXPECT_EQ(set->Item(1), set->Item(a));
  EXPECT_TRUE(loader.readErrors().isEmpty());
}

TEST_F(FlowcoreReadAllScript, AnUnreadableMainScriptGivesNothing) {
  QFile bad(path("Bad.qvs"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("[Start]\r\nType=1\r\n");
  bad.close();
  for (const QString& name : {path("Bad.qvs"), path("Absent.qvs")}) {
    ClsScript loader;
    EXPECT_EQ(loader.ReadAllScript(name), nullptr);
    ASSERT_EQ(loader.readErrors().size(), 1);
    EXPECT_EQ(loader.lastError().fileName(), name);
  }
}

// Links past the 32767 a 16-bit index reaches are read like the first ones,
// each name once whatever its letter case.
TEST_F(FlowcoreReadAllScript, AScriptOfAHundredThousandLinksLoadsEveryOne) {
  constexpr int kLinks = 100000;
  QStringList links;
  for (int i = 0; i < kLinks; ++i) links << QStringLiteral("linked-%1.qvs").arg(i);
  links << "LINKED-99999.QVS";  // the last one again
  const QString main = writeScript("Main.qvs", links);
  const QList<int> onDisk = {0, 32767, 32768, 65535, 99999};
  for (int i : onDisk) writeScript(QStringLiteral("linked-%1.qvs").arg(i), {});

  ClsScript loader;
  const auto set = loader.ReadAllScript(main);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 1 + onDisk.size());
  for (int position = 0; position < onDisk.size(); ++position)
    EXPECT_EQ(set->Item(position + 2), set->Item(path(links[onDisk[position]])));
  ASSERT_EQ(loader.readErrors().size(), kLinks - onDisk.size());
  EXPECT_EQ(loader.readErrors().last().fileName(), path("linked-99998.qvs"));
  EXPECT_EQ(loader.fileStamps().size(), 1 + kLinks);
}

namespace {

// Writes the bytes into the file in place and gives it the modification time.
void rewrite(const QString& fileName, const QByteArray& bytes, const timespec& modified) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // truncates, keeps the inode
  file.write(bytes);
  file.close();
  const timespec times[2] = {modified, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(fileName).constData(), times, 0), 0);
}

void pointLink(const QString& link, const QString& target) {
  const QByteArray staged = QFile::encodeName(link + ".new");
  ::unlink(staged.constData());
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), staged.constData()), 0);
  ASSERT_EQ(::rename(staged.constData(), QFile::encodeName(link).constData()), 0);
}

}  // namespace

// The stamps of a set's files tell every change of content apart, even one
// that keeps size and modification time: the stamp differs, or it was taken
// too soon after the file's last change to be relied on.
TEST_F(FlowcoreReadAllScript, StampsTellAChangedFileThatKeptItsSizeAndTime) {
  const timespec modified{1700000000, 0};
  const QByteArray before = "[Connected]\r\nType=1\r\nDescription=AAAA\r\n";
  const QByteArray after = "[Connected]\r\nType=1\r\nDescription=BBBB\r\n";
  struct Case {
    const char* why;
    std::function<void()> change;
  };
  const QString main = writeScript("Main.qvs", {"linked.qvs"});
  rewrite(path("first.qvs"), before, modified);
  rewrite(path("second.qvs"), after, modified);
  pointLink(path("linked.qvs"), path("first.qvs"));
  const Case cases[] = {
      {"rewritten in place", [&] { rewrite(path("first.qvs"), after, modified); }},
      {"symlink pointed elsewhere", [&] { pointLink(path("linked.qvs"), path("second.qvs")); }},
  };
  for (const Case& c : cases) {
    pointLink(path("linked.qvs"), path("first.qvs"));
    rewrite(path("first.qvs"), before, modified);
    ClsScript first;
    ASSERT_NE(first.ReadAllScript(main), nullptr);
    c.change();
    ClsScript second;
    const auto set = second.ReadAllScript(main);
    ASSERT_NE(set, nullptr);
    const auto linked = set->Item(path("linked.qvs"));
    ASSERT_TRUE(linked && linked->Item("[Connected]")) << c.why;
    EXPECT_EQ(linked->Item("[Connected]")->getModule()->Description(), "BBBB") << c.why;
    ASSERT_EQ(first.fileStamps().size(), 2);
    ASSERT_EQ(second.fileStamps().size(), 2);
    const ScriptFileStamp& was = first.fileStamps()[1];
    const ScriptFileStamp& is = second.fileStamps()[1];
    EXPECT_EQ(was.stored, path("linked.qvs"));
    EXPECT_EQ(was.size, is.size) << c.why;
    EXPECT_EQ(was.modifiedNs, is.modifiedNs) << c.why;
    EXPECT_TRUE(!was.sameContentAs(is) || !was.isSettled()) << c.why;
    EXPECT_TRUE(first.fileStamps()[0].sameContentAs(second.fileStamps()[0])) << c.why;
  }
}

// A linked script that is missing is stamped as missing, so the set can be
// told stale once the file appears.
TEST_F(FlowcoreReadAllScript, AMissingLinkedScriptIsStampedAsMissing) {
  const QString main = writeScript("Main.qvs", {"Absent.qvs"});
  ClsScript loader;
  ASSERT_NE(loader.ReadAllScript(main), nullptr);
  ASSERT_EQ(loader.fileStamps().size(), 2);
  EXPECT_TRUE(loader.fileStamps()[0].exists);
  EXPECT_FALSE(loader.fileStamps()[1].exists);
  writeScript("Absent.qvs", {});
  EXPECT_FALSE(loader.fileStamps()[1].sameContentAs(ScriptFileStamp::ofPath(path("Absent.qvs"))));
}
