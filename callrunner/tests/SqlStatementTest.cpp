// Statements with placeholders run on a real SQLite file, through both ways a
// query module connects (the file's path, and an ODBC connection string to
// the SQLite ODBC driver): the answers are those of pasting each value into
// the text, while no value changes what the statement does.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "callrunner/PlaceholderExpander.h"
#include "callrunner/SqlStatementBuilder.h"
#include "flowcore/QueryRunner.h"
#include "flowcore/clsQueryClass.h"
#include "flowcore/colIVRS.h"
#include "tests/support/TestEnvironment.h"

using namespace flowcore;

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

struct StatementCase {
  const char* name;
  const char* statement;
  const char* num;       // the digits of [Num]
  const char* value;     // the digits (or any text) of [A]
  const char* answer;    // the first field of the first row; "<no row>"; "<failed>"
};

enum class Connection { SqliteFile, OdbcDriver };

class CallrunnerSqlStatements
    : public testing::TestWithParam<std::tuple<StatementCase, Connection>> {
 protected:
  void SetUp() override {
    dbPath_ = QDir(testenv::scratchFolder()).filePath("Accounts.db");
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "statement-setup");
      db.setDatabaseName(dbPath_);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE TABLE acct (id INTEGER, name TEXT, bal INTEGER)"));
      ASSERT_TRUE(q.exec("INSERT INTO acct VALUES (1234, 'Ada', 5)"));
      ASSERT_TRUE(q.exec("INSERT INTO acct VALUES (12345, 'O''Brien', 250)"));
      ASSERT_TRUE(q.exec("INSERT INTO acct VALUES (42, 'Zed', 100)"));
    }
    QSqlDatabase::removeDatabase("statement-setup");
    connection_ = std::get<1>(GetParam()) == Connection::SqliteFile
                      ? dbPath_
                      : "DRIVER={SQLite3};Database=" + dbPath_ + ";BigInt=1";

    const StatementCase& c = std::get<0>(GetParam());
    script_.Add("[Num]", mtNumberClass)->getModule()->Properties().Item("DigitBuffer").setValue(
        QString::fromUtf8(c.num));
    script_.Add("[A]", mtNumberClass)->getModule()->Properties().Item("DigitBuffer").setValue(
        QString::fromUtf8(c.value));
    auto balance = std::static_pointer_cast<clsQueryClass>(
        script_.Add("[Q1]", mtQueryClass)->getModule());
    balance->setConnectionString(connection_);
    ASSERT_TRUE(balance->ExecuteRequest("select bal from acct where id = 1234", {}));
  }

  QString answerOf(const QString& statementText) {
    const SqlStatement statement =
        PlaceholderExpander(&script_, "/App/O'Hara").expandStatement(statementText);
    const QueryOutcome outcome = QueryRunner::run(connection_, statement.text, &statement.values);
    if (!outcome.executed) return "<failed>";
    if (!outcome.firstRecord) return "<no row>";
    return outcome.firstRecord->value(0).toString();
  }

  int rowsLeft() {
    const QueryOutcome outcome = QueryRunner::run(dbPath_, "select count(*) from acct");
    return outcome.firstRecord ? outcome.firstRecord->value(0).toInt() : -1;
  }

  QString dbPath_;
  QString connection_;
  colIVRS script_;
};

TEST_P(CallrunnerSqlStatements, AnswerAsIfPastedAndNoValueChangesTheStatement) {
  const StatementCase& c = std::get<0>(GetParam());
  EXPECT_EQ(answerOf(QString::fromUtf8(c.statement)), QString::fromUtf8(c.answer));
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
    {"QuotedIsNotANumber", "select '@VAR[Num]' = 42", "0042", "", "0"},
    // A value among other characters of a quoted text.
    {"LikePrefix", "select count(*) from acct where cast(id as text) like '@VAR[Num]%'", "1234",
     "", "2"},
    {"InsideText", "select 'x@VAR[A]y'", "", "1'2", "x1'2y"},
    {"TwoValuesInOneText", "select '@VAR[Num]-@VAR[A]'", "12", "34", "12-34"},
    {"FolderInText", "select '@apppath[]/db'", "", "", "/App/O'Hara/db"},
    // Letter case is the author's and the caller's.
    {"AuthorsCase", "select name from acct where name = 'O''Brien'", "", "", "O'Brien"},
    {"ValuesCase", "select bal from acct where name = '@VAR[A]'", "", "O'Brien", "250"},
    // Hostile values stay values.
    {"QuoteBreakout", "select count(*) from acct where name = '@VAR[A]'", "", "' or 1=1 --", "0"},
    {"UnquotedBreakout", "select count(*) from acct where id = @VAR[A]", "", "1 or 1=1", "0"},
    {"LikeBreakout", "select count(*) from acct where name like '%@VAR[A]%'", "", "' or 1=1 --",
     "0"},
    {"SecondStatement", "select count(*) from acct where id = @VAR[A]", "",
     "1; drop table acct", "0"},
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

TEST(CallrunnerSqlStatementBuilder, ShowsWhatItBinds) {
  const SqlStatement statement = SqlStatementBuilder::build(
      {{"select ", false}, {"0042", true}, {", '", false}, {"x", true}, {"y'", false}});
  EXPECT_EQ(statement.text, "select ?, (? || 'y')");
  EXPECT_EQ(statement.values, (QVariantList{qlonglong(42), "x"}));
  EXPECT_EQ(statement.valuesText(), "42, 'x'");
}

TEST(CallrunnerSqlStatementBuilder, NumbersAreSpelledPlainly) {
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy(" -12 "), QVariant(qlonglong(-12)));
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy("2.50"), QVariant(2.5));
  EXPECT_EQ(SqlStatementBuilder::numberSpelledBy("99999999999999999999"), QVariant(1e20));
  for (const char* text : {"", "12#", "1e5", "0x10", "*", "1 2"})
    EXPECT_FALSE(SqlStatementBuilder::numberSpelledBy(text).isValid()) << text;
}

}  // namespace
