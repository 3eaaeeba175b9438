// Statements with placeholders run on real databases: an SQLite file
// through both ways a query module connects (the file's path, and an ODBC
// connection string to the SQLite ODBC driver), and private PostgreSQL and
// MariaDB servers through their ODBC drivers. The answers are those of
// pasting each value into the text, while no value changes what the
// statement does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "callrunner/placeholders/PlaceholderExpander.h"
#include "callrunner/database/SqlStatementBuilder.h"
#include "flowcore/query/QueryRunner.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/script/colIVRS.h"
#include "tests/support/DatabaseServer.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;
using testenv::DatabaseServer;

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

struct StatementCase {
  const char* name;
  const char* statement;
  const char* num;     // the digits of [Num]
  const char* value;   // the digits (or any text) of [A]
  const char* answer;  // the first field of the first row; "<no row>"; "<failed>"
  // Where the servers differ from SQLite (nullptr: as above). The statement
  // in standard SQL where SQLite's form is its own; the answer where pasting
  // the value gives the server another one, or where a hostile value fails
  // there instead of matching nothing.
  const char* serverStatement = nullptr;
  const char* postgresAnswer = nullptr;
  const char* mariaDbAnswer = nullptr;
};

// The same accounts in every database; each statement runs in all of them.
const char* const kAccounts[] = {
    "CREATE TABLE acct (id INTEGER, name TEXT, bal INTEGER)",
    "INSERT INTO acct VALUES (1234, 'Ada', 5)",
    "INSERT INTO acct VALUES (12345, 'O''Brien', 250)",
    "INSERT INTO acct VALUES (42, 'Zed', 100)",
};

// The modules a statement's placeholders read: [Num] and [A] hold a case's
// digits, [Q1] has run its query on the database under test.
class StatementScript {
 public:
  // False when [Q1]'s query could not run.
  bool prepare(const QString& connection) {
    connection_ = connection;
    num_ = script_.Add("[Num]", mtNumberClass)->getModule();
    a_ = script_.Add("[A]", mtNumberClass)->getModule();
    auto balance =
        std::static_pointer_cast<clsQueryClass>(script_.Add("[Q1]", mtQueryClass)->getModule());
    balance->setConnectionString(connection);
    return balance->ExecuteRequest("select bal from acct where id = 1234", {});
  }

  void setDigits(const StatementCase& c) {
    num_->Properties().Item("DigitBuffer").setValue(QString::fromUtf8(c.num));
    a_->Properties().Item("DigitBuffer").setValue(QString::fromUtf8(c.value));
  }

  QString answerOf(const QString& statementText) {
    const SqlStatement statement =
        PlaceholderExpander(&script_, "/App/O'Hara").expandStatement(statementText);
    const QueryOutcome outcome = QueryRunner::run(connection_, statement.text, &statement.values);
    if (!outcome.executed) return "<failed>";
    if (!outcome.firstRecord) return "<no row>";
    return outcome.firstRecord->value(0).toString();
  }

 private:
  colIVRS script_;
  QString connection_;
  std::shared_ptr<ModuleObject> num_, a_;
};

enum class Connection { SqliteFile, OdbcDriver };

class CallrunnerSqlStatements
    : public testing::TestWithParam<std::tuple<StatementCase, Connection>> {
 protected:
  void SetUp() override {
    dbPath_ = QDir(testenv::scratchFolder()).filePath("Accounts.db");
    QFile::remove(dbPath_);  // cases may share one process (--gtest_filter)
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "statement-setup");
      db.setDatabaseName(dbPath_);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      for (const char* statement : kAccounts) ASSERT_TRUE(q.exec(statement)) << statement;
    }
    QSqlDatabase::removeDatabase("statement-setup");
    const QString connection = std::get<1>(GetParam()) == Connection::SqliteFile
                                   ? dbPath_
                                   : "DRIVER={SQLite3};Database=" + dbPath_ + ";BigInt=1";
    ASSERT_TRUE(script_.prepare(connection));
    script_.setDigits(std::get<0>(GetParam()));
  }

  int rowsLeft() {
    const QueryOutcome outcome = QueryRunner::run(dbPath_, "select count(*) from acct");
    return outcome.firstRecord ? outcome.firstRecord->value(0).toInt() : -1;
  }

  QString dbPath_;
  StatementScript script_;
};

TEST_P(CallrunnerSqlStatements, AnswerAsIfPastedAndNoValueChangesTheStatement) {
  const StatementCase& c = std::get<0>(GetParam());
  EXPECT_EQ(script_.answerOf(QString::fromUtf8(c.statement)), QString::fromUtf8(c.answer));
  EXPECT_EQ(rowsLeft(), 3);
}

const StatementCase kStatements[] = {
    // Unquoted values act as the numbers they spell.
    {"DigitsEqualANumber", "select @VAR[Num] = 1234", "1234", "", "1"},
    {"DigitsAboveANumber", "select @VAR[Num] > 5000", "1234", "", "0"},
    {"QueryValueAgainstANumber", "select @DBQ[Q1,bal] >= 100", "1234", "", "0"},
    {"LeadingZerosUnquoted", "select name from acct where id = @VAR[Num]", "0042", "", "Zed"},
    {"UnquotedFindsTheRow", "select name from acct where id = @VAR[Num]", "1234", "", "Ada"},
    {"NoRow", "select name from acct where id = @VAR[Num]", "9999", "", "<no row>"},
    // A quoted value stays text.
    {"QuotedKeepsLeadingZeros", "select '@VAR[Num]' = '0042'", "0042", "", "1"},
    // SQLite never finds text equal to a number; the servers, given the
    // pasted literal '0042', read it as the number the comparison wants.
    {"QuotedIsNotANumber", "select '@VAR[Num]' = 42", "0042", "", "0", nullptr, "1", "1"},
    // A value that is the whole quoted literal, against stored text.
    {"QuotedFindsStoredText", "select id from acct where name = '@VAR[A]'", "", "Zed", "42"},
    // The exact bytes of a bound text: no terminating NUL, UTF-8 as written.
    // (SQLite's length() stops at a NUL; the length of the bytes does not.)
    {"TextLength", "select length(cast('@VAR[Num]' as blob))", "1234", "", "4",
     "select octet_length('@VAR[Num]')"},
    {"TextLengthInBytes", "select length(cast('@VAR[A]' as blob))", "", "Zo\u00eb", "4",
     "select octet_length('@VAR[A]')"},
    // A value among other characters of a quoted text.
    {"LikePrefix", "select count(*) from acct where cast(id as text) like '@VAR[Num]%'", "1234", "",
     "2", "select count(*) from acct where cast(id as varchar(20)) like '@VAR[Num]%'"},
    {"InsideText", "select 'x@VAR[A]y'", "", "1'2", "x1'2y"},
    {"TwoValuesInOneText", "select '@VAR[Num]-@VAR[A]'", "12", "34", "12-34"},
    {"FolderInText", "select '@apppath[]/db'", "", "", "/App/O'Hara/db"},
    // Letter case is the author's and the caller's.
    {"AuthorsCase", "select name from acct where name = 'O''Brien'", "", "", "O'Brien"},
    {"ValuesCase", "select bal from acct where name = '@VAR[A]'", "", "O'Brien", "250"},
    // Hostile values stay values.
    {"QuoteBreakout", "select count(*) from acct where name = '@VAR[A]'", "", "' or 1=1 --", "0"},
    {"UnquotedBreakout", "select count(*) from acct where id = @VAR[A]", "", "1 or 1=1", "0",
     nullptr, "<failed>"},
    {"LikeBreakout", "select count(*) from acct where name like '%@VAR[A]%'", "", "' or 1=1 --",
     "0"},
    {"SecondStatement", "select count(*) from acct where id = @VAR[A]", "", "1; drop table acct",
     "0", nullptr, "<failed>"},
    {"CommentEscape", "select 7 /* @VAR[A] */", "", "*/ , 8", "7"},
    {"LineCommentEscape", "select 7 -- @VAR[A]", "", "\nunion select 8", "7"},
    // A placeholder the script cannot fill keeps its argument, as text.
    {"MissingModule", "select '@VAR[Nobody]'", "", "", "Nobody]"},
};

INSTANTIATE_TEST_SUITE_P(
    Table, CallrunnerSqlStatements,
    testing::Combine(testing::ValuesIn(kStatements),
                     testing::Values(Connection::SqliteFile, Connection::OdbcDriver)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == Connection::SqliteFile ? "_File" : "_Odbc");
    });

// The same table on a private server of each kind, through its ODBC driver:
// one server for all cases, since starting one costs seconds.
void runTableOn(DatabaseServer::Kind kind) {
  DatabaseServer server(kind);
  ASSERT_TRUE(server.started()) << server.failure().toStdString();
  QStringList accounts;
  for (const char* statement : kAccounts) accounts << QString::fromUtf8(statement);
  QString error;
  ASSERT_TRUE(server.execute(accounts.join(";\n") + ";", &error)) << error.toStdString();
  StatementScript script;
  ASSERT_TRUE(script.prepare(server.odbcConnectionString()));
  for (const StatementCase& c : kStatements) {
    SCOPED_TRACE(c.name);
    script.setDigits(c);
    const char* answer =
        kind == DatabaseServer::Kind::PostgreSql ? c.postgresAnswer : c.mariaDbAnswer;
    EXPECT_EQ(
        script.answerOf(QString::fromUtf8(c.serverStatement ? c.serverStatement : c.statement))
            .toStdString(),
        answer ? answer : c.answer);
    EXPECT_EQ(server.queryValue("select count(*) from acct").toStdString(), "3");
  }
}

TEST(CallrunnerSqlStatementsOnServers, PostgreSql) { runTableOn(DatabaseServer::Kind::PostgreSql); }

TEST(CallrunnerSqlStatementsOnServers, MariaDb) { runTableOn(DatabaseServer::Kind::MariaDb); }

TEST(CallrunnerSqlStatementBuilder, ShowsWhatItBinds) {
  const SqlStatement statement = SqlStatementBuilder::build(
      {{"select ", false}, {"0042", true}, {", '", false}, {"x", true}, {"y'", false}});
  EXPECT_EQ(statement.text, "select ?, ?");
  EXPECT_EQ(statement.values, (QVariantList{qlonglong(42), "xy"}));
  EXPECT_EQ(statement.valuesText(), "42, 'xy'");
}

TEST(CallrunnerSqlStatementBuilder, NumbersAreSpelledPlainly) {
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy(" -12 "), QVariant(qlonglong(-12)));
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy("2.50"), QVariant(2.5));
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy("99999999999999999999"), QVariant(1e20));
  for (const char* text : {"", "12#", "1e5", "0x10", "*", "1 2"})
    EXPECT_FALSE(SqlStatementBuilder::numberSpelledBy(text).isValid()) << text;
}

}  // namespace
