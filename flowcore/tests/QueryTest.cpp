// Query modules against real databases: an SQLite file opened directly and
// the same file through the SQLite ODBC driver (by driver and by data source).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "flowcore/query/QueryRunner.h"
#include "flowcore/modules/clsQueryClass.h"

using namespace flowcore;

namespace {

// Builds the test database with a connection of its own, closed again
// before the modules under test open the file.
void createDatabase(const QString& fileName) {
  const QString name = QStringLiteral("fixture");
  {
    // The connection gets a name of its own, because addDatabase under an existing name replaces
    // that connection. The inner block destroys the QSqlDatabase and QSqlQuery handles before
    // removeDatabase, which Qt needs so that it does not remove a connection still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(fileName);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // The first row's balance is beyond the 32-bit range, so reads must keep 64-bit values. The
    // second name holds an escaped quote, and the Empty table serves the no-rows case.
    for (const char* statement :
         {"CREATE TABLE Callers (Id INTEGER, Name TEXT, Balance INTEGER)",
          "INSERT INTO Callers VALUES (1, 'Ann', 3000000000)",
          "INSERT INTO Callers VALUES (2, 'O''Brien', 20)", "CREATE TABLE Empty (Id INTEGER)"})
      ASSERT_TRUE(q.exec(statement)) << statement;
    db.close();
  }
  // After this, no connection is open on the file and Qt's list of connection names is as it was
  // before, which the connection test compares.
  QSqlDatabase::removeDatabase(name);
}

// The three ways reach the same SQLite file: by its path, through the ODBC driver named in the
// string, and through a data source defined in the odbc.ini that SetUp writes.
enum class Access { SqliteFile, OdbcDriver, OdbcDataSource };

class FlowcoreQuery : public testing::TestWithParam<Access> {
 protected:
  void SetUp() override {
    // Each test gets a new database in its own temporary directory, so changes made by one test
    // never reach the next.
    databasePath_ = dir_.filePath("callers.db");
    createDatabase(databasePath_);
    // A data source of this process's own, in a file unixODBC reads first.
    const QString ini = dir_.filePath("odbc.ini");
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FlowcoreCallers]\nDriver=SQLite3\nDatabase=" + databasePath_.toUtf8() +
               "\nBigInt=1\n");
    file.close();
    // ODBCINI is a process-wide variable, and each SetUp points it at that test's own file.
    qputenv("ODBCINI", ini.toUtf8());
  }

  QString connectionString() const {
    switch (GetParam()) {
      case Access::SqliteFile:
        // For direct access the whole connection string is just the file's path.
        return databasePath_;
      case Access::OdbcDriver:
        return "DRIVER={SQLite3};Database=" + databasePath_ + ";BigInt=1";
      case Access::OdbcDataSource:
        return "DSN=FlowcoreCallers;Timeout=2000";
    }
    return {};
  }

  // The query defaults to empty for tests that use the ExecuteRequest form taking a statement and
  // bound values.
  std::unique_ptr<clsQueryClass> module(const QString& query = {}) const {
    auto q = std::make_unique<clsQueryClass>();
    q->setConnectionString(connectionString());
    q->setRTQueryString(query);
    return q;
  }

  // The temporary directory and everything in it are removed when the fixture is destroyed after
  // each test.
  QTemporaryDir dir_;
  QString databasePath_;
};

}  // namespace

TEST_P(FlowcoreQuery, FindsTheFirstRecordAndReadsFieldsByNameAndPosition) {
  // The leading spaces and lower-case keyword still run. Field names match in any letter case
  // ("name" finds Name). A hit sets rrNoError, and index 0 is Id.
  auto q = module("  select Id, Name, Balance from Callers order by Id");
  ASSERT_TRUE(q->ExecuteRequest()) << q->lastError().toStdString();
  EXPECT_TRUE(q->RecordFound());
  ReturnRecord flag = rrNotKnown;
  EXPECT_EQ(q->getFieldValue("name", &flag).toString(), "Ann");
  EXPECT_EQ(flag, rrNoError);
  EXPECT_EQ(q->getFieldValue("Balance").toLongLong(), 3000000000LL);
  EXPECT_EQ(q->getFieldValue(0, &flag).toInt(), 1);
  EXPECT_EQ(flag, rrNoError);
  EXPECT_EQ(q->getFieldValue("Name").toString(), "Ann");  // every read is of the first record
  // The flag is reset to rrNoError before the miss, so the rrNotKnown that follows shows the call
  // wrote it. An unknown name and index 3 (only 0 to 2 exist) both give an empty text value.
  flag = rrNoError;
  EXPECT_EQ(q->getFieldValue("Missing", &flag), QVariant(QString()));
  EXPECT_EQ(flag, rrNotKnown);
  EXPECT_EQ(q->getFieldValue(3, &flag), QVariant(QString()));
  EXPECT_EQ(flag, rrNotKnown);
}

TEST_P(FlowcoreQuery, AQueryWithoutRowsSucceedsWithNoRecord) {
  auto q = module("SELECT Id FROM Empty");
  // RecordFound is set to true beforehand, so false afterwards shows that ExecuteRequest cleared
  // it. A read with no row gives rrNoRecord, which is distinct from rrNotKnown for an unknown
  // field.
  q->setRecordFound(true);
  ASSERT_TRUE(q->ExecuteRequest()) << q->lastError().toStdString();
  EXPECT_FALSE(q->RecordFound());
  ReturnRecord flag = rrNoError;
  EXPECT_EQ(q->getFieldValue("Id", &flag), QVariant(QString()));
  EXPECT_EQ(flag, rrNoRecord);
}

TEST_P(FlowcoreQuery, AnUpdateKeepsRecordFoundAndClosesTheResult) {
  auto q = module("SELECT Name FROM Callers WHERE Id = 1");
  ASSERT_TRUE(q->ExecuteRequest());
  // A statement without a result leaves RecordFound as it was but drops the kept record, so
  // reading Name now gives rrNotKnown instead of the old value. The select after it sees the
  // change.
  q->setRTQueryString("UPDATE Callers SET Name = 'Bea' WHERE Id = 1");
  ASSERT_TRUE(q->ExecuteRequest()) << q->lastError().toStdString();
  EXPECT_TRUE(q->RecordFound());
  ReturnRecord flag = rrNoError;
  EXPECT_EQ(q->getFieldValue("Name", &flag), QVariant(QString()));
  EXPECT_EQ(flag, rrNotKnown);
  q->setRTQueryString("SELECT Name FROM Callers WHERE Id = 1");
  ASSERT_TRUE(q->ExecuteRequest());
  EXPECT_EQ(q->getFieldValue("Name").toString(), "Bea");
}

TEST_P(FlowcoreQuery, BadSqlFailsWithoutThrowing) {
  // The three failures are an unknown table, an incomplete statement and text that is not SQL.
  // Each returns false with lastError filled in and throws nothing.
  for (const char* sql : {"SELECT * FROM NoSuchTable", "DELETE FROM", "this is not sql"}) {
    auto q = module(sql);
    EXPECT_FALSE(q->ExecuteRequest()) << sql;
    EXPECT_FALSE(q->lastError().isEmpty()) << sql;
  }
}

TEST_P(FlowcoreQuery, BoundValuesNeverChangeTheStatement) {
  auto q = module();
  const QString hostile = "x' OR '1'='1";
  // The quoted text is compared as data and matches no name.
  ASSERT_TRUE(q->ExecuteRequest("SELECT Id FROM Callers WHERE Name = ?", {hostile}));
  EXPECT_FALSE(q->RecordFound());
  const QString dropper = "1; DROP TABLE Callers; --";
  // The text that looks like a statement is stored as row 2's name and matched back exactly. The
  // later select still finds row 1, so the table still exists.
  ASSERT_TRUE(q->ExecuteRequest("UPDATE Callers SET Name = ? WHERE Id = ?", {dropper, 2}));
  ASSERT_TRUE(
      q->ExecuteRequest("SELECT Name FROM Callers WHERE Name = ? AND Id = ?", {dropper, 2}));
  EXPECT_TRUE(q->RecordFound());
  EXPECT_EQ(q->getFieldValue("Name").toString(), dropper);
  ASSERT_TRUE(q->ExecuteRequest("SELECT Id FROM Callers WHERE Name = ?", {"Ann"}));
  EXPECT_EQ(q->getFieldValue("Id").toInt(), 1);
  EXPECT_EQ(q->RTQueryString(), "");  // the bound form leaves the property alone
}

TEST_P(FlowcoreQuery, AReadQueryHoldsNoLockAgainstOtherModules) {
  auto reader = module("SELECT Id FROM Callers");
  // The reader keeps only its first record, so the writer's update on the same file succeeds and
  // the reader still returns its kept value.
  ASSERT_TRUE(reader->ExecuteRequest());
  auto writer = module("UPDATE Callers SET Balance = 5");
  EXPECT_TRUE(writer->ExecuteRequest()) << writer->lastError().toStdString();
  EXPECT_EQ(reader->getFieldValue("Id").toInt(), 1);
}

TEST_P(FlowcoreQuery, BoundValuesArriveExactlyAndComeBackAsTheirTypes) {
  // Long enough to be read in several pieces, with characters of two and
  // four bytes in UTF-8 and a surrogate pair in UTF-16.
  QString longText;
  // The loop runs 4000 times over three characters, giving 12000 characters: 7 bytes each time in
  // UTF-8 (2 + 4 + 1), so 28000 bytes, and 4 UTF-16 units each time (1 + 2 + 1), so 16000 units.
  for (int i = 0; i < 4000; ++i) longText += QString::fromUtf8("é😀a");
  const QString accented = QString::fromUtf8("Zoë Ångström – façade");
  // The length is given explicitly because the literal holds zero bytes, where a plain char
  // pointer constructor would stop.
  const QByteArray bytes("\x00\x01\xff\x00", 4);
  // The seven values bind to the seven placeholders in order. QVariant() goes as NULL, while the
  // null QString() goes as empty text, so length(?) gives 0 instead of NULL.
  const QVariantList values{
      QStringLiteral("1234"), accented, longText, 3000000000LL, 1.25, QVariant(), QString()};
  const QueryOutcome outcome = QueryRunner::run(
      connectionString(),
      "SELECT hex(?) AS Digits, ? AS Accented, ? AS LongText, ? + 1 AS Big, ? * 2 AS Half, "
      "? IS NULL AS WasNull, length(?) AS EmptyLength, x'0001ff00' AS Bytes, NULL AS Missing",
      &values);
  ASSERT_TRUE(outcome.executed) << outcome.error.toStdString();
  ASSERT_TRUE(outcome.firstRecord);
  const QSqlRecord& row = *outcome.firstRecord;
  EXPECT_EQ(row.value("Digits").toString(), "31323334");  // no terminator went with the text
  EXPECT_EQ(row.value("Accented").toString(), accented);
  EXPECT_EQ(row.value("LongText").toString(), longText);
  // 3000000000 + 1 = 3000000001 shows the 64-bit value arrived whole.
  EXPECT_EQ(row.value("Big").toLongLong(), 3000000001LL);
  EXPECT_DOUBLE_EQ(row.value("Half").toDouble(), 2.5);
  EXPECT_EQ(row.value("WasNull").toInt(), 1);
  EXPECT_EQ(row.value("EmptyLength").toInt(), 0);  // an empty text is no null
  // The blob literal's embedded zeros come back in a byte array of 4 bytes.
  EXPECT_EQ(row.value("Bytes").toByteArray(), bytes);
  EXPECT_TRUE(row.value("Missing").isNull());
  EXPECT_FALSE(outcome.timedOut);
}

TEST_P(FlowcoreQuery, ColumnsKeepTheirTypes) {
  auto q = module();
  ASSERT_TRUE(
      q->ExecuteRequest("CREATE TABLE Typed (I INTEGER, R REAL, T TEXT, B BLOB, N TEXT)", {}));
  ASSERT_TRUE(q->ExecuteRequest("INSERT INTO Typed VALUES (?, ?, ?, x'00ff', NULL)",
                                {3000000000LL, 2.5, "Ann"}));
  ASSERT_TRUE(q->ExecuteRequest("SELECT I, R, T, B, N FROM Typed", {}));
  const QVariant integer = q->getFieldValue("I");
  // Either integer type id is accepted, but the value itself must survive whole.
  EXPECT_TRUE(integer.typeId() == QMetaType::LongLong || integer.typeId() == QMetaType::Int)
      << integer.typeName();
  EXPECT_EQ(integer.toLongLong(), 3000000000LL);
  EXPECT_EQ(q->getFieldValue("R").typeId(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(q->getFieldValue("R").toDouble(), 2.5);
  EXPECT_EQ(q->getFieldValue("T"), QVariant(QStringLiteral("Ann")));
  EXPECT_EQ(q->getFieldValue("B"), QVariant(QByteArray("\x00\xff", 2)));
  ReturnRecord flag = rrNotKnown;
  // A NULL column is a value that was found, so the result is a null variant with rrNoError, not a
  // miss.
  EXPECT_TRUE(q->getFieldValue("N", &flag).isNull());
  EXPECT_EQ(flag, rrNoError);
}

// Every TEST_P of FlowcoreQuery runs three times, once for each way of access.
INSTANTIATE_TEST_SUITE_P(Access, FlowcoreQuery,
                         testing::Values(Access::SqliteFile, Access::OdbcDriver,
                                         Access::OdbcDataSource));

TEST(FlowcoreQueryConnection, BadConnectionsFailAndCreateNothing) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.db");
  // The cases are an empty string, a blank one, a path to no file, an unknown driver and an
  // unknown data source.
  const QString cases[] = {"", "   ", missing,
                           "DRIVER={NoSuchDriver};Database=" + dir.filePath("x.db"),
                           "DSN=NoSuchDataSource"};
  for (const QString& connection : cases) {
    clsQueryClass q;
    q.setConnectionString(connection);
    q.setRTQueryString("SELECT 1");
    EXPECT_FALSE(q.ExecuteRequest()) << connection.toStdString();
  }
  // An empty directory afterwards shows that no failed open created a file.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(FlowcoreQueryConnection, ReadsBeforeAnyQueryAreNotKnown) {
  clsQueryClass q;
  // A module that has run no query answers rrNotKnown, not rrNoRecord.
  ReturnRecord flag = rrNoError;
  EXPECT_EQ(q.getFieldValue("Id", &flag), QVariant(QString()));
  EXPECT_EQ(flag, rrNotKnown);
  EXPECT_FALSE(q.RecordFound());
}

TEST(FlowcoreQueryConnection, EachQueryRunsOnAConnectionOfItsOwnClosedAfterIt) {
  QTemporaryDir dir;
  const QString first = dir.filePath("first.db");
  const QString second = dir.filePath("second.db");
  createDatabase(first);
  createDatabase(second);
  // This is a snapshot of Qt's registered connection names, used to check below that each
  // ExecuteRequest removes its own connection.
  const QStringList before = QSqlDatabase::connectionNames();
  clsQueryClass a;
  a.setConnectionString(first);
  a.setRTQueryString("SELECT Name FROM Callers WHERE Id = 1");
  clsQueryClass b;
  b.setConnectionString(second);
  b.setRTQueryString("UPDATE Callers SET Name = 'Second' WHERE Id = 1");
  ASSERT_TRUE(a.ExecuteRequest());
  ASSERT_TRUE(b.ExecuteRequest());
  // The first record is kept, not the connection: nothing stays open, so
  // no module holds a lock on its file between queries.
  EXPECT_EQ(QSqlDatabase::connectionNames(), before);
  EXPECT_EQ(a.getFieldValue("Name").toString(), "Ann");
  ASSERT_TRUE(a.ExecuteRequest());
  // b changed only second.db, so running a's select again on first.db reads the same name.
  EXPECT_EQ(a.getFieldValue("Name").toString(), "Ann");  // the other file was changed
}

// A database's reason for a failure is shown with the password put out of
// sight where it stands as itself, and the reason's own words left whole.
struct MaskCase {
  // Each row gives a connection string, a driver's raw error and the text expected after masking.
  const char* connection;
  const char* error;
  const char* shown;
};

class FlowcoreQuerySecrets : public testing::TestWithParam<MaskCase> {};

TEST_P(FlowcoreQuerySecrets, MasksThePasswordOnlyWhereItStandsAsItself) {
  // The password is read from the connection and replaced by four asterisks in the error text.
  EXPECT_EQ(QueryRunner::withoutSecrets(GetParam().error, GetParam().connection),
            GetParam().shown);
}

// The password is masked only as a whole token: "secret" is masked before the full stop but not
// inside "secrets" or "topsecret". Spaces around a value are trimmed, and a braced value is masked
// both with and without its braces. An end that is a letter or digit needs a boundary, which is
// why "xp@ss!y" stays as it is, while "!!" is masked even right after "wow". With no password, or
// an empty one, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Table, FlowcoreQuerySecrets,
    testing::Values(
        MaskCase{"DSN=db;PWD=x", "timeout expired", "timeout expired"},
        MaskCase{"DSN=db;PWD=x", "connect to DSN=db;PWD=x; failed", "connect to DSN=db;PWD=****; failed"},
        MaskCase{"DSN=db;PWD=x", "password 'x' for x rejected: x", "password '****' for **** rejected: ****"},
        MaskCase{"DSN=db;Password=secret", "secrets and topsecret, not secret.", "secrets and topsecret, not ****."},
        MaskCase{"DSN=db;pwd= Se_cret ", "user ann, Se_cret: bad", "user ann, ****: bad"},
        // A braced value, as written and as the driver read it.
        MaskCase{"DSN=db;PWD={a;b}", "PWD={a;b} is wrong, a;b too; data;base stays",
                 "PWD=**** is wrong, **** too; data;base stays"},
        // Ends that are not letters or digits bound the password themselves.
        MaskCase{"DSN=db;PWD=p@ss!", "got p@ss!, xp@ss!y", "got ****, xp@ss!y"},
        MaskCase{"DSN=db;PWD=!!", "wow!!", "wow****"},
        MaskCase{"DSN=db;UID=x", "timeout x expired", "timeout x expired"},
        MaskCase{"DSN=db;PWD=", "password  rejected", "password  rejected"}));

// A driver's own reason for a real failure keeps its words with a
// one-letter password.
TEST(FlowcoreQueryConnection, AFailureKeepsTheDriversWordsWithAShortPassword) {
  // With the one-letter password "a", masking only whole tokens keeps the driver manager's words,
  // such as "Can't", intact.
  const QueryOutcome outcome =
      QueryRunner::run("DRIVER={Flowcore No Such Driver};PWD=a", "SELECT 1");
  EXPECT_FALSE(outcome.executed);
  EXPECT_TRUE(outcome.error.contains("Driver Manager]Can't open lib")) << outcome.error.toStdString();
}
