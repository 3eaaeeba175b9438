// Real calls while another program holds a database locked: a line that
// waits for its database holds only itself, and the call log keeps every
// row of calls that end while it is locked.
#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "CallServerFixture.h"
#include "CallerScenario.h"

namespace {

using Ending = CallerScenario::Ending;

const QString kStart = "[Connected]\nType=1\nNextModule=%1";
const QString kEnd = "[End Call]\nType=0";

// Another program's connection, holding its database under an exclusive lock.
class ForeignLock {
 public:
  explicit ForeignLock(const QString& path) {
    auto db = QSqlDatabase::addDatabase("QSQLITE", kName);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
  }
  ~ForeignLock() {
    release();
    QSqlDatabase::removeDatabase(kName);
  }
  QSqlDatabase database() const { return QSqlDatabase::database(kName); }
  void exec(const QString& statement) {
    QSqlQuery query(database());
    EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
  }
  void hold() {
    exec("BEGIN EXCLUSIVE");
    held_ = true;
  }
  void release() {
    if (held_) exec("COMMIT");
    held_ = false;
  }

 private:
  static constexpr const char* kName = "e2e-foreign-lock";
  bool held_ = false;
};

class E2eDatabase : public CallServerFixture {
 protected:
  qsizetype logIndexOf(const QString& line) const { return logLines().indexOf(line); }
};

TEST_F(E2eDatabase, ALineWaitingForItsDatabaseHoldsNoOtherLine) {
  const QString accounts = QDir(appFolder_).filePath("Accounts.db");
  ForeignLock lock(accounts);
  lock.exec("CREATE TABLE Accounts (Id TEXT, Owner TEXT)");
  lock.exec("INSERT INTO Accounts VALUES ('1234', 'Ada')");
  const QString lookup = writeScript(
      "Lookup.qvs",
      {kStart.arg("[Lookup]"),
       // Through the ODBC driver, whose lock wait is set long enough for
       // the other line's whole call on a slow machine.
       "[Lookup]\nType=8\nConnectionString=DRIVER={SQLite3};Database=" + accounts +
           ";Timeout=30000" +
           "\nQueryString=Select Owner From Accounts\nOnSuccess=[Found]\nOnNoRecord=[End Call]\n"
           "OnFail=[End Call]",
       "[Found]\nType=3\nNextModule=[End Call]", kEnd});
  const QString menu = writeScript(
      "Menu.qvs", {kStart.arg("[Menu]"),
                   "[Menu]\nType=4\nTimeOut=20\nOnTimeOut=[End Call]\nOnDigit1=[Chosen]",
                   "[Chosen]\nType=3\nNextModule=[End Call]", kEnd});
  startServer(2);
  startLine(0, lookup);
  startLine(1, menu);

  lock.hold();
  CallerScenario waiting("111", {}, Ending::ServerHangsUp);
  waiting.start(lines_[0].sipPort);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return logIndexOf("Select Owner From Accounts") >= 0; }, 20000));
  CallerScenario pressing("222", {"pause:300", "key:1"}, Ending::ServerHangsUp);
  pressing.start(lines_[1].sipPort);
  // The lock goes once the other line has gone on past its key, or after
  // 20 s at the latest (within the query's own wait for the file).
  QTest::qWaitFor([&] { return logIndexOf("Process Module :: [Chosen]") >= 0; }, 20000);
  lock.release();

  ASSERT_TRUE(pressing.waitForSuccess()) << pressing.report().toStdString();
  ASSERT_TRUE(waiting.waitForSuccess()) << waiting.report().toStdString();
  ASSERT_TRUE(waitForRows(2));
  QMap<QString, QString> flows;
  for (const QStringList& row : callLogRows()) flows[row[0]] = row[2];
  EXPECT_EQ(flows["111"], "[Connected]  [Lookup]  [Found]  [End Call]");
  EXPECT_EQ(flows["222"], "[Connected]  [Menu] : Selected : 1  [Chosen]  [End Call]");
  EXPECT_TRUE(containsInOrder(logLines(), {"Select Owner From Accounts",
                                           "Process Module :: [Chosen]", "Next Module :: [Found]"}));
}

TEST_F(E2eDatabase, CallsThatEndWhileTheCallLogIsLockedAllKeepTheirRowsInOrder) {
  constexpr int kLockReportedWithinMs = 15000;
  const QString script = writeScript("Short.qvs", {kStart.arg("[End Call]"), kEnd});
  startServer(1);
  startLine(0, script);
  ForeignLock lock(QDir(appFolder_).filePath("CallLog.db"));
  lock.exec(
      "CREATE TABLE CallLog (CallerId TEXT, CallTime TEXT, FlowPath TEXT, RecFileName TEXT, "
      "ScriptName TEXT)");
  lock.hold();
  const QStringList callers{"1", "2", "3", "4", "5"};
  for (const QString& number : callers) {
    CallerScenario caller(number, {}, Ending::ServerHangsUp);
    caller.start(lines_[0].sipPort);
    ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  }
  // The lock goes once the call log has reported it (a write has waited out
  // its busy time-out) and every call has ended meanwhile.
  const auto lockedReported = [&] {
    const QStringList log = logLines();
    return std::any_of(log.cbegin(), log.cend(), [](const QString& line) {
      return line.contains("The call log is locked");
    });
  };
  EXPECT_TRUE(QTest::qWaitFor(lockedReported, kLockReportedWithinMs));
  lock.release();

  ASSERT_TRUE(waitForRows(callers.size()));
  QStringList stored;
  for (const QStringList& row : rowsBeforeALaterCall(0, "6")) stored << row[0];
  EXPECT_EQ(stored, callers);
  EXPECT_TRUE(lockedReported());
}

}  // namespace
