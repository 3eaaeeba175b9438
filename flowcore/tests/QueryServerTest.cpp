// Query execution against real database servers through their ODBC drivers:
// a private PostgreSQL and MariaDB server each (one per test process), and a
// listening socket that never answers for the connect time-out.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTcpServer>

#include "flowcore/query/QueryRunner.h"
#include "flowcore/query/QueryTimeouts.h"
#include "tests/support/DatabaseServer.h"

using namespace flowcore;
using testenv::DatabaseServer;

namespace {

class FlowcoreQueryServer : public testing::TestWithParam<DatabaseServer::Kind> {
 protected:
  bool isPostgreSql() const { return GetParam() == DatabaseServer::Kind::PostgreSql; }

  // A row the administrator wrote, so that reading it back does not depend
  // on how this code writes.
  void createTable(const DatabaseServer& server) {
    const QString timestamp = isPostgreSql() ? "timestamp(3)" : "datetime(3)";
    QString error;
    ASSERT_TRUE(server.execute(
        "CREATE TABLE callers (id integer PRIMARY KEY, name varchar(200), note text, seen " +
            timestamp +
            ", balance numeric(10,2));"
            "INSERT INTO callers VALUES (1, 'Ann', NULL, '2026-12-14 10:00:00.250', 250.00);",
        &error))
        << error.toStdString();
  }

  static QueryOutcome run(const QString& connection, const QString& statement,
                          const QVariantList& values) {
    return QueryRunner::run(connection, statement, &values);
  }
};

QString utf8Octets(const QString& text) { return QString::number(text.toUtf8().size()); }

}  // namespace

TEST_P(FlowcoreQueryServer, TextsArriveExactlyAndValuesComeBackAsTheirTypes) {
  DatabaseServer server(GetParam());
  ASSERT_TRUE(server.started()) << server.failure().toStdString();
  createTable(server);
  const QString connection =
      server.odbcConnectionString() + ";Connect Timeout=10;Command Timeout=10";

  // A bound text reaches the server without a terminator.
  QueryOutcome outcome = run(connection, "SELECT octet_length(?) AS n", {"1234"});
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  ASSERT_TRUE(outcome.firstRecord);
  EXPECT_EQ(outcome.firstRecord->value("n").toInt(), 4);

  // A lookup by text finds its row.
  outcome = run(connection, "SELECT id FROM callers WHERE name = ?", {"Ann"});
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  ASSERT_TRUE(outcome.firstRecord) << "no row found by its name";
  EXPECT_EQ(outcome.firstRecord->value("id").toInt(), 1);

  // Texts written are stored as they were (the administrator's client
  // counts their bytes) and read back equal, a long one piece by piece.
  const QString accented = QString::fromUtf8("Zoë Ångström – façade 😀");
  QString longText;
  for (int i = 0; i < 3000; ++i) longText += QString::fromUtf8("é😀a");
  outcome = run(connection, "INSERT INTO callers (id, name, note) VALUES (?, ?, ?)",
                {2, accented, longText});
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  EXPECT_EQ(server.queryValue("SELECT octet_length(name) FROM callers WHERE id = 2"),
            utf8Octets(accented));
  EXPECT_EQ(server.queryValue("SELECT octet_length(note) FROM callers WHERE id = 2"),
            utf8Octets(longText));
  outcome = run(connection, "SELECT name, note FROM callers WHERE name = ?", {accented});
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  ASSERT_TRUE(outcome.firstRecord);
  EXPECT_EQ(outcome.firstRecord->value("name").toString(), accented);
  EXPECT_EQ(outcome.firstRecord->value("note").toString(), longText);

  // Column types as the placeholders downstream expect them.
  outcome = run(connection, "SELECT seen, balance, note, id FROM callers WHERE id = ?", {1});
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  ASSERT_TRUE(outcome.firstRecord);
  const QSqlRecord& row = *outcome.firstRecord;
  EXPECT_EQ(row.value("seen").typeId(), QMetaType::QDateTime);
  EXPECT_EQ(row.value("seen").toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0, 250)));
  EXPECT_EQ(row.value("balance").typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(row.value("balance").toDouble(), 250.0);
  EXPECT_TRUE(row.value("note").isNull());
  EXPECT_EQ(row.value("id").typeId(), QMetaType::Int);

  // A failure carries the driver's reason, never the password.
  const QString password = "Wrong-Secret-" + QString::number(server.port());
  outcome = run(server.odbcConnectionString() + ";PWD=" + password, "SELECT 1", {});
  EXPECT_FALSE(outcome.executed);
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_FALSE(outcome.error.isEmpty());
  EXPECT_FALSE(outcome.error.contains(password)) << outcome.error.toStdString();

  // PostgreSQL's driver bounds a statement through the server's statement
  // time-out. (MariaDB's answers the ODBC query time-out with "changed to
  // default (no timeout)": there the caller's own bound is all there is.)
  if (isPostgreSql()) {
    outcome = run(server.odbcConnectionString() + ";Command Timeout=1", "SELECT pg_sleep(?)", {5});
    EXPECT_FALSE(outcome.executed);
    EXPECT_TRUE(outcome.timedOut) << outcome.error.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Server, FlowcoreQueryServer,
                         testing::Values(DatabaseServer::Kind::PostgreSql,
                                         DatabaseServer::Kind::MariaDb),
                         [](const testing::TestParamInfo<DatabaseServer::Kind>& info) {
                           return info.param == DatabaseServer::Kind::PostgreSql ? "PostgreSql"
                                                                                 : "MariaDb";
                         });

namespace {

struct SilentServerCase {
  const char* name;
  const char* connection;  // %1: the port
};

}  // namespace

// A server that takes the connection and never answers: the login gives up
// after the string's own bound (the whole test stays far below the default
// bound), and says that it timed out.
// The thread's connection serves its next query too; one the server drops
// meanwhile is replaced, and a read is run again on the new one, while a
// change is not (it may have reached the server before the link went).
TEST_P(FlowcoreQueryServer, AConnectionIsKeptForTheNextQueryAndReplacedWhenTheServerDropsIt) {
  DatabaseServer server(GetParam());
  ASSERT_TRUE(server.started()) << server.failure().toStdString();
  createTable(server);
  const QString connection = server.odbcConnectionString();
  const QString sessionQuery =
      isPostgreSql() ? "SELECT pg_backend_pid() AS id" : "SELECT CONNECTION_ID() AS id";
  const auto session = [&] {
    const QueryOutcome outcome = run(connection, sessionQuery, {});
    EXPECT_TRUE(outcome.executed) << outcome.error.toStdString();
    return outcome.firstRecord ? outcome.firstRecord->value("id").toString() : QString();
  };
  const auto dropSession = [&](const QString& id) {
    QString error;
    EXPECT_TRUE(server.execute(isPostgreSql() ? "SELECT pg_terminate_backend(" + id + ")"
                                              : "KILL " + id,
                               &error))
        << error.toStdString();
  };

  const QString first = session();
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(session(), first);

  dropSession(first);
  const QString second = session();
  EXPECT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);

  dropSession(second);
  const QueryOutcome change =
      run(connection, "UPDATE callers SET name = ? WHERE id = 1", {"Bea"});
  EXPECT_FALSE(change.executed);
  EXPECT_EQ(server.queryValue("SELECT name FROM callers WHERE id = 1").trimmed(), "Ann");
  const QueryOutcome again =
      run(connection, "UPDATE callers SET name = ? WHERE id = 1", {"Bea"});
  EXPECT_TRUE(again.executed) << again.error.toStdString();
  EXPECT_EQ(server.queryValue("SELECT name FROM callers WHERE id = 1").trimmed(), "Bea");
}

TEST(FlowcoreQueryServerTimeout, ALoginToAServerThatNeverAnswersTimesOut) {
  QTcpServer silent;  // the kernel accepts; nobody ever reads or writes
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  const SilentServerCase cases[] = {
      {"PostgreSQL",
       "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=ivr;UID=ivr;"
       "PWD=Unused-Secret;Connect Timeout=1"},
      // MariaDB's driver ignores the ODBC login time-out and reads its own key.
      {"MariaDB",
       "DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=ivr;UID=ivr;"
       "PWD=Unused-Secret;Connect Timeout=1;CONN_TIMEOUT=1"},
  };
  for (const SilentServerCase& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer clock;
    clock.start();
    const QueryOutcome outcome =
        QueryRunner::run(QString::fromUtf8(c.connection).arg(silent.serverPort()), "SELECT 1");
    EXPECT_LT(clock.elapsed(), QueryTimeouts::kConnectSeconds * 1000);
    EXPECT_FALSE(outcome.executed);
    EXPECT_TRUE(outcome.timedOut) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_FALSE(outcome.error.contains("Unused-Secret"));
  }
}
