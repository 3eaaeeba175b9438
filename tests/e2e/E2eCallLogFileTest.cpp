// The call log deleted or moved away while the call server runs: the next
// call's row goes to a new CallLog.db, and a moved file keeps its rows.
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "CallServerFixture.h"
#include "CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

class E2eCallLogFile : public CallServerFixture, public testing::WithParamInterface<bool> {
 protected:
  // The callers of the rows in a call log file other than the fixture's.
  static QStringList callersIn(const QString& path) {
    QStringList callers;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "e2e-moved-calllog");
      db.setDatabaseName(path);
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      if (db.open()) {
        QSqlQuery query("SELECT CallerId FROM CallLog", db);
        while (query.next()) callers << query.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase("e2e-moved-calllog");
    return callers;
  }

  QStringList callers() const {
    QStringList result;
    for (const QStringList& row : callLogRows()) result << row[0];
    return result;
  }

  // A call that the caller ends after a moment in the menu.
  void call(const QString& caller) {
    CallerScenario scenario(caller, {"pause:300"}, Ending::CallerHangsUp);
    scenario.start(lines_[0].sipPort);
    ASSERT_TRUE(scenario.waitForSuccess()) << scenario.report().toStdString();
  }
};

TEST_P(E2eCallLogFile, TheNextCallsRowGoesToANewFile) {
  const bool moved = GetParam();
  const QString script = writeScript(
      "Hold.qvs", {"[Connected]\nType=1\nNextModule=[Menu]",
                   "[Menu]\nType=4\nTimeOut=60\nOnTimeOut=[End Call]\nisTextMsg=True\n"
                   "TextToPlay=Make your choice",
                   "[End Call]\nType=0\nisTextMsg=True\nTextToPlay=Goodbye"});
  startServer(1);
  startLine(0, script);
  const QString path = QDir(appFolder_).filePath("CallLog.db");
  const QString movedPath = QDir(appFolder_).filePath("CallLog-1.db");

  call("1001");
  ASSERT_TRUE(waitForRows(1));
  if (moved)
    ASSERT_TRUE(QFile::rename(path, movedPath));
  else
    ASSERT_TRUE(QFile::remove(path));

  call("1002");
  ASSERT_TRUE(waitForRows(1)) << "no row in a new CallLog.db";
  call("1003");
  ASSERT_TRUE(waitForRows(2));
  EXPECT_EQ(callers(), (QStringList{"1002", "1003"}));
  if (moved) EXPECT_EQ(callersIn(movedPath), QStringList{"1001"});
}

INSTANTIATE_TEST_SUITE_P(Cases, E2eCallLogFile, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "moved" : "deleted"; });

}  // namespace
