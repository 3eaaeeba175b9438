// Real calls through scripts whose query modules reach real databases: an
// SQLite file, the SQLite ODBC driver, and PostgreSQL and MariaDB servers of
// the test's own through their ODBC drivers. The flow path and the rows the
// script writes are the same on each; a frozen or locked server holds only
// the lines that use it, and a line gives up on a frozen one within its
// bound.
#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

#include "CallServerFixture.h"
#include "CallerScenario.h"
#include "tests/support/DatabaseServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Ending = CallerScenario::Ending;
using testenv::DatabaseServer;

enum class Backend { SqliteFile, SqliteOdbc, PostgreSql, MariaDb };

const char* nameOf(Backend backend) {
  switch (backend) {
    case Backend::SqliteFile:
      return "SqliteFile";
    case Backend::SqliteOdbc:
      return "SqliteOdbc";
    case Backend::PostgreSql:
      return "PostgreSql";
    case Backend::MariaDb:
      return "MariaDb";
  }
  return "";
}

// Accounts whose ids are texts: '1' is there to catch a prefix search that
// matches the wrong row, 'Active' to catch a letter-case comparison.
const QStringList kSchema{
    "CREATE TABLE acct (id VARCHAR(20), status VARCHAR(20), bal INTEGER, visits INTEGER, "
    "note VARCHAR(40))",
    "INSERT INTO acct VALUES ('1', 'Closed', 7, 0, '')",
    "INSERT INTO acct VALUES ('12345', 'Active', 250, 0, '')",
    "INSERT INTO acct VALUES ('999', 'Active', 1, 0, '')"};

// One database of the backend's kind, with the accounts, and a way to read it
// back that does not go through the code under test.
class AccountsDatabase {
 public:
  AccountsDatabase(Backend backend, const QString& folder) : backend_(backend) {
    if (backend == Backend::PostgreSql || backend == Backend::MariaDb) {
      server_ = std::make_unique<DatabaseServer>(backend == Backend::PostgreSql
                                                     ? DatabaseServer::Kind::PostgreSql
                                                     : DatabaseServer::Kind::MariaDb);
      if (!server_->started()) {
        failure_ = server_->failure();
        return;
      }
      for (const QString& statement : kSchema) {
        QString error;
        if (!server_->execute(statement, &error)) failure_ += statement + ": " + error + "\n";
      }
      return;
    }
    path_ = QDir(folder).filePath("Accounts.db");
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "accounts-setup");
      db.setDatabaseName(path_);
      if (!db.open()) failure_ = db.lastError().text();
      QSqlQuery query(db);
      for (const QString& statement : kSchema)
        if (!query.exec(statement)) failure_ += statement + ": " + query.lastError().text() + "\n";
    }
    QSqlDatabase::removeDatabase("accounts-setup");
  }

  bool ready() const { return failure_.isEmpty(); }
  QString failure() const { return failure_; }
  DatabaseServer* server() const { return server_.get(); }

  QString connectionString(const QString& extra = {}) const {
    switch (backend_) {
      case Backend::SqliteFile:
        return path_;
      case Backend::SqliteOdbc:
        return "DRIVER={SQLite3};Database=" + path_ + ";BigInt=1" + extra;
      case Backend::PostgreSql:
      case Backend::MariaDb:
        return server_->odbcConnectionString() + extra;
    }
    return {};
  }

  QString value(const QString& sql) const {
    if (server_) return server_->queryValue(sql).trimmed();
    QString answer;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "accounts-read");
      db.setDatabaseName(path_);
      if (db.open()) {
        QSqlQuery query(sql, db);
        if (query.next()) answer = query.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase("accounts-read");
    return answer;
  }

 private:
  Backend backend_;
  std::unique_ptr<DatabaseServer> server_;
  QString path_;
  QString failure_;
};

const QString kEnd = "[End Call]\nType=0";

// A number input, a prefix search with the digits inside a quoted text, a
// condition on a value of mixed case, a prompt that reads a value back and
// an update that writes the digits inside a longer text.
QStringList accountScript(const QString& connection) {
  return {"[Connected]\nType=1\nNextModule=[Account]",
          "[Account]\nType=5\nMinLength=4\nMaxLength=4\nTimeOut=20\nOnSuccess=[Find]\n"
          "OnTimeOut=[End Call]",
          "[Find]\nType=8\nConnectionString=" + connection +
              "\nQueryString=SELECT id, status, bal FROM acct WHERE id LIKE '@VAR[Account]%' "
              "ORDER BY id\nOnSuccess=[Active]\nOnNoRecord=[Unknown]\nOnFail=[Failed]",
          "[Active]\nType=13\nCondition='@DBQ[Find,status]' = 'active'\nOnSuccess=[Balance]\n"
          "OnFail=[Closed]",
          "[Balance]\nType=3\nisTextMsg=True\nTextToPlay=Your balance is @DBQ[Find,bal]\n"
          "NextModule=[Touch]",
          "[Touch]\nType=8\nConnectionString=" + connection +
              "\nQueryString=UPDATE acct SET visits = visits + 1, note = 'k@VAR[Account]k' "
              "WHERE id = '@DBQ[Find,id]'\nOnSuccess=[End Call]\nOnNoRecord=[End Call]\n"
              "OnFail=[Failed]",
          "[Unknown]\nType=3\nNextModule=[End Call]",
          "[Closed]\nType=3\nNextModule=[End Call]",
          "[Failed]\nType=3\nNextModule=[End Call]",
          kEnd};
}

QStringList keys(const QString& digits) {
  QStringList steps{"pause:300"};
  for (const QChar digit : digits) steps << QStringLiteral("key:") + digit;
  return steps;
}

class E2eServerDatabase : public CallServerFixture, public testing::WithParamInterface<Backend> {};

TEST_P(E2eServerDatabase, AScriptFlowsAndWritesAsWrittenOnEveryBackend) {
  AccountsDatabase accounts(GetParam(), testenv::scratchFolder());
  ASSERT_TRUE(accounts.ready()) << accounts.failure().toStdString();
  const QString script = writeScript("Accounts.qvs", accountScript(accounts.connectionString()));
  startServer(1);
  startLine(0, script);

  CallerScenario caller("5550100", keys("1234"), Ending::ServerHangsUp);
  caller.start(lines_[0].sipPort);
  ASSERT_TRUE(caller.waitForSuccess()) << caller.report().toStdString();
  ASSERT_TRUE(waitForRows(1));

  EXPECT_EQ(callLogRows().first()[2],
            "[Connected]  [Account] : 1234  [Find]  [Active]  [Balance]  [Touch]  [End Call]");
  EXPECT_TRUE(logLines().contains("Play Message :: your balance is 250"))
      << logLines().join("\n").toStdString();
  EXPECT_EQ(accounts.value("SELECT visits FROM acct WHERE id = '12345'"), "1");
  EXPECT_EQ(accounts.value("SELECT note FROM acct WHERE id = '12345'"), "k1234k");
  // The text arrived whole, with nothing after its last character.
  EXPECT_EQ(accounts.value("SELECT length(note) FROM acct WHERE id = '12345'"), "6");
  EXPECT_EQ(accounts.value("SELECT visits FROM acct WHERE id = '1'"), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, E2eServerDatabase,
                         testing::Values(Backend::SqliteFile, Backend::SqliteOdbc,
                                         Backend::PostgreSql, Backend::MariaDb),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// A line whose script asks a condition of the call log and takes a key.
QStringList conditionScript() {
  return {"[Connected]\nType=1\nNextModule=[Check]",
          "[Check]\nType=13\nCondition='Mixed' = 'mixed'\nOnSuccess=[Menu]\nOnFail=[End Call]",
          "[Menu]\nType=4\nTimeOut=20\nOnTimeOut=[End Call]\nOnDigit1=[Chosen]",
          "[Chosen]\nType=3\nNextModule=[End Call]", kEnd};
}

class E2eFrozenDatabase : public CallServerFixture {
 protected:
  qsizetype countOf(const QString& line) const { return logLines().count(line); }
};

// On both servers; MariaDB's driver keeps no time-out of its own, so there
// the line's own bound ends the wait.
class E2eFrozenServer : public E2eFrozenDatabase, public testing::WithParamInterface<Backend> {};

TEST_P(E2eFrozenServer, HoldsOnlyItsLineAndThatLineGivesUpWithinItsBound) {
  AccountsDatabase accounts(GetParam(), testenv::scratchFolder());
  ASSERT_TRUE(accounts.ready()) << accounts.failure().toStdString();
  const QString lookup = writeScript(
      "Lookup.qvs",
      {"[Connected]\nType=1\nNextModule=[Find]",
       "[Find]\nType=8\nConnectionString=" +
           accounts.connectionString(";Connect Timeout=2;Command Timeout=2") +
           "\nQueryString=SELECT status FROM acct WHERE id = '12345'\nOnSuccess=[Found]\n"
           "OnNoRecord=[End Call]\nOnFail=[Failed]",
       "[Found]\nType=3\nNextModule=[End Call]", "[Failed]\nType=3\nNextModule=[End Call]", kEnd});
  const QString other = writeScript("Other.qvs", conditionScript());
  startServer(2);
  startLine(0, lookup);
  startLine(1, other);

  accounts.server()->freeze();
  // The first caller gives up while the line waits for the frozen server.
  CallerScenario departing("111", {"pause:1000"}, Ending::CallerHangsUp);
  departing.start(lines_[0].sipPort);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return countOf("SELECT status FROM acct WHERE id = '12345'") > 0; }, 20000));
  CallerScenario pressing("222", {"pause:300", "key:1"}, Ending::ServerHangsUp);
  pressing.start(lines_[1].sipPort);
  ASSERT_TRUE(departing.waitForSuccess()) << departing.report().toStdString();
  // A call offered while the line still waits is answered once the line
  // has given up.
  CallerScenario next("333", {}, Ending::ServerHangsUp);
  next.start(lines_[0].sipPort);

  ASSERT_TRUE(pressing.waitForSuccess()) << pressing.report().toStdString();
  ASSERT_TRUE(next.waitForSuccess()) << next.report().toStdString();
  ASSERT_TRUE(waitForRows(3));
  accounts.server()->thaw();

  const QList<QStringList> rows = callLogRows();
  // The other line's call ended first, while the frozen one still waited.
  EXPECT_EQ(rows[0][0], "222");
  EXPECT_EQ(rows[0][2], "[Connected]  [Check]  [Menu] : Selected : 1  [Chosen]  [End Call]");
  // The departed caller's row is written when the line has given up.
  EXPECT_EQ(rows[1][0], "111");
  EXPECT_TRUE(rows[1][2].startsWith("[Connected]  [Find]  [Failed]")) << rows[1][2].toStdString();
  EXPECT_EQ(rows[2][0], "333");
  EXPECT_EQ(rows[2][2], "[Connected]  [Find]  [Failed]  [End Call]");
  const QStringList log = logLines();
  EXPECT_EQ(std::count_if(
                log.cbegin(), log.cend(),
                [](const QString& line) { return line.startsWith("Process Query :: Error : "); }),
            2)
      << log.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, E2eFrozenServer,
                         testing::Values(Backend::PostgreSql, Backend::MariaDb),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// More lines waiting for a locked table than one data source has threads:
// they all wait their turn and go on when the lock goes, while a line that
// asks only the call log goes on at once.
TEST_F(E2eFrozenDatabase, LinesWaitingForALockedTableHoldNoLineOfAnotherDataSource) {
  constexpr int kWaitingLines = 18;  // more than the threads of one data source
  AccountsDatabase accounts(Backend::PostgreSql, testenv::scratchFolder());
  ASSERT_TRUE(accounts.ready()) << accounts.failure().toStdString();
  const QString lookup = writeScript(
      "Lookup.qvs",
      {"[Connected]\nType=1\nNextModule=[Find]",
       "[Find]\nType=8\nConnectionString=" + accounts.connectionString() +
           "\nQueryString=SELECT status FROM acct WHERE id = '12345'\nOnSuccess=[Found]\n"
           "OnNoRecord=[End Call]\nOnFail=[Failed]",
       "[Found]\nType=3\nNextModule=[End Call]", "[Failed]\nType=3\nNextModule=[End Call]", kEnd});
  const QString other = writeScript("Other.qvs", conditionScript());
  startServer(kWaitingLines + 1);
  for (int i = 0; i < kWaitingLines; ++i) startLine(i, lookup);
  startLine(kWaitingLines, other);

  // The lock is held by a connection of the test's own until it commits.
  const QString lockName = "e2e-table-lock";
  {
    auto lockDb = QSqlDatabase::addDatabase("QODBC", lockName);
    lockDb.setDatabaseName(accounts.connectionString());
    ASSERT_TRUE(lockDb.open()) << lockDb.lastError().text().toStdString();
    ASSERT_TRUE(lockDb.transaction());
    QSqlQuery lock(lockDb);
    ASSERT_TRUE(lock.exec("LOCK TABLE acct IN ACCESS EXCLUSIVE MODE"))
        << lock.lastError().text().toStdString();
  }

  std::vector<std::unique_ptr<CallerScenario>> waiting;
  for (int i = 0; i < kWaitingLines; ++i) {
    waiting.push_back(std::make_unique<CallerScenario>(QString::number(1000 + i), QStringList{},
                                                       Ending::ServerHangsUp));
    waiting.back()->start(lines_[i].sipPort);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return logLines().count("SELECT status FROM acct WHERE id = '12345'") == kWaitingLines;
      },
      30000))
      << [&] {
           QString reports;
           for (auto& caller : waiting) reports += caller->report() + "\n";
           return reports.toStdString();
         }();
  CallerScenario pressing("222", {"pause:300", "key:1"}, Ending::ServerHangsUp);
  pressing.start(lines_[kWaitingLines].sipPort);
  ASSERT_TRUE(pressing.waitForSuccess()) << pressing.report().toStdString();
  ASSERT_TRUE(waitForRows(1));
  EXPECT_EQ(callLogRows().size(), 1) << "a waiting line ended before the lock went";
  EXPECT_EQ(callLogRows().first()[0], "222");

  QSqlDatabase::database(lockName).commit();
  QSqlDatabase::database(lockName).close();
  QSqlDatabase::removeDatabase(lockName);
  for (auto& caller : waiting)
    EXPECT_TRUE(caller->waitForSuccess()) << caller->report().toStdString();
  ASSERT_TRUE(waitForRows(kWaitingLines + 1));
  for (const QStringList& row : callLogRows()) {
    if (row[0] == "222") continue;
    EXPECT_EQ(row[2], "[Connected]  [Find]  [Found]  [End Call]") << row[0].toStdString();
  }
}

}  // namespace
