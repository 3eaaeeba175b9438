// Loading a script with the scripts it links: depth first, each once, cycles
// ended, unreadable linked scripts left out and reported.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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
