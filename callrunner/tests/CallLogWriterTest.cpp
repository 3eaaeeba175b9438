// The call-log row in a real SQLite file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "callrunner/calllog/CallLogWriter.h"
#include "callrunner/kernel/LineFiles.h"
#include "callrunner/kernel/clsFlowData.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Builds flow records and line files for testenv::appFolder(), and reads CallLog rows back through
// a separately named connection that is removed after each read.
class CallrunnerCallLog : public testing::Test {
 protected:
  // Every record has the same call time and flow path; only the caller differs, so rows from
  // different writers are told apart by CallerId.
  clsFlowData record(const QString& caller) {
    clsFlowData r;
    r.strCallerID = caller;
    // 14:05:09 on 3 March 2026 is expected back as "03/03/2026 02:05 PM": day first, twelve-hour
    // clock, no seconds.
    r.DtCallTime = QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9));
    r.strCallFlow = "[Connected]  [End Call]";
    return r;
  }

  // The line the calls were on.
  LineFiles line(const QString& folder) {
    LineFiles files;
    files.strClAppPath = folder;
    // The apostrophe checks that a quote in ScriptName is stored unchanged.
    files.strScriptFile = "/scripts/it's.qvs";
    return files;
  }

  QList<QStringList> rows() { return rowsIn(QDir(folder_).filePath("CallLog.db")); }

  // Returns the five columns of each row as text; if the open fails the EXPECT records it and the
  // list comes back empty.
  QList<QStringList> rowsIn(const QString& path) {
    QList<QStringList> result;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "calllog-reader");
      db.setDatabaseName(path);
      EXPECT_TRUE(db.open());
      QSqlQuery q("SELECT CallerId, CallTime, FlowPath, RecFileName, ScriptName FROM CallLog", db);
      while (q.next()) {
        QStringList row;
        // i follows the SELECT order: 0 CallerId, 1 CallTime, 2 FlowPath, 3 RecFileName, 4
        // ScriptName.
        for (int i = 0; i < 5; ++i) row << q.value(i).toString();
        result << row;
      }
    }
    QSqlDatabase::removeDatabase("calllog-reader");
    return result;
  }

  QString folder_ = testenv::appFolder();
};

TEST_F(CallrunnerCallLog, CreatesTheTableAndStoresValuesUnchanged) {
  clsFlowData r = record("O'Brien");
  // 5000 characters then SQL text: the one-row check below fails if the text is cut or run as a
  // statement.
  r.strCallFlow = QString(5000, u'x') + "'; DROP TABLE CallLog; --";
  r.strRecordedFileName = "/rec/a.wav";
  ASSERT_TRUE(CallLogWriter::SaveCallInfo(r, line(folder_)));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0], (QStringList{"O'Brien", "03/03/2026 02:05 PM", r.strCallFlow, "/rec/a.wav",
                                    "/scripts/it's.qvs"}));
}

TEST_F(CallrunnerCallLog, CallTimeUsesTwelveHourClock) {
  // Midnight plus seven minutes reads 12:07 AM on the twelve-hour clock.
  EXPECT_EQ(CallLogWriter::callTimeText(QDateTime(QDate(2026, 12, 31), QTime(0, 7))),
            "31/12/2026 12:07 AM");
  // An invalid QDateTime gives empty text.
  EXPECT_EQ(CallLogWriter::callTimeText(QDateTime()), "");
}

TEST_F(CallrunnerCallLog, TwoWritersAtOnceLoseNoRow) {
  constexpr int kRowsEach = 40;
  auto writer = [this](const QString& caller) {
    return QThread::create([this, caller] {
      for (int i = 0; i < kRowsEach; ++i)
        EXPECT_TRUE(CallLogWriter::SaveCallInfo(record(caller), line(folder_)));
    });
  };
  // Each QThread is created unstarted; both are started before either is waited on, so their 40
  // writes each can interleave.
  std::unique_ptr<QThread> first(writer("1001"));
  std::unique_ptr<QThread> second(writer("1002"));
  first->start();
  second->start();
  first->wait();
  second->wait();
  // Read only after both waits, so 80 rows mean no write from either thread was lost.
  EXPECT_EQ(rows().size(), 2 * kRowsEach);
}

TEST_F(CallrunnerCallLog, AnUnwritableFolderFailsWithAReason) {
  clsFlowData r = record("1");
  // A folder under the scratch folder that does not exist: the write fails and must say why.
  const LineFiles nowhere = line(QDir(testenv::scratchFolder()).filePath("no/such/folder"));
  QString error;
  EXPECT_FALSE(CallLogWriter::SaveCallInfo(r, nowhere, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(CallrunnerCallLog, ValuesACallNeverGotAreEmptyTextsNotNulls) {
  clsFlowData unanswered;
  LineFiles files;
  files.strClAppPath = folder_;
  // A default record and line files with only the app folder set; the query below counts rows with
  // any NULL column, which must be none.
  ASSERT_TRUE(CallLogWriter::SaveCallInfo(unanswered, files));
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "calllog-nulls");
    db.setDatabaseName(QDir(folder_).filePath("CallLog.db"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(
        "SELECT COUNT(*) FROM CallLog WHERE CallerId IS NULL OR CallTime IS NULL OR FlowPath IS "
        "NULL OR RecFileName IS NULL OR ScriptName IS NULL",
        db);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
  }
  QSqlDatabase::removeDatabase("calllog-nulls");
}

// The call log deleted or moved away while a writer holds it open: the next
// row goes to a new file at the path, and a moved file keeps the rows it had,
// also while another connection (a condition, the console) holds the old
// file and with it the write-ahead log files at the path.
struct GoneFileCase {
  const char* label;
  bool moved;
  bool otherConnection;
};

class CallrunnerCallLogGone : public CallrunnerCallLog,
                              public testing::WithParamInterface<GoneFileCase> {};

TEST_P(CallrunnerCallLogGone, TheNextRowGoesToANewFileAtThePath) {
  const GoneFileCase& c = GetParam();
  const QString path = QDir(folder_).filePath("CallLog.db");
  const QString movedPath = QDir(folder_).filePath("CallLog-old.db");
  const auto callersIn = [this](const QString& file) {
    QStringList callers;
    for (const QStringList& row : rowsIn(file)) callers << row[0];
    return callers;
  };
  // One writer instance writes all three rows, so it has to notice the file it opened is gone.
  CallLogWriter writer;
  ASSERT_EQ(writer.write(CallLogRow::fromRecord(record("1001"), line(folder_))),
            CallLogWriter::Result::Written);
  {
    // Added in every case so removeDatabase below always has a connection to remove; it opens the
    // file only when otherConnection is set.
    auto other = QSqlDatabase::addDatabase("QSQLITE", "calllog-other");
    if (c.otherConnection) {
      other.setDatabaseName(path);
      ASSERT_TRUE(other.open());
      // The count makes the other connection read the file before it is moved or removed.
      QSqlQuery count("SELECT COUNT(*) FROM CallLog", other);
      ASSERT_TRUE(count.next());
      ASSERT_EQ(count.value(0).toInt(), 1);
    }
    if (c.moved)
      ASSERT_TRUE(QFile::rename(path, movedPath));
    else
      ASSERT_TRUE(QFile::remove(path));

    QString error;
    ASSERT_EQ(writer.write(CallLogRow::fromRecord(record("1002"), line(folder_)), &error),
              CallLogWriter::Result::Written)
        << error.toStdString();
    ASSERT_EQ(writer.write(CallLogRow::fromRecord(record("1003"), line(folder_)), &error),
              CallLogWriter::Result::Written)
        << error.toStdString();
    // Only the rows written after the file went are at the path; 1001 stays only in the moved
    // file.
    EXPECT_EQ(callersIn(path), (QStringList{"1002", "1003"}));
    if (c.moved) EXPECT_EQ(callersIn(movedPath), QStringList{"1001"});
    // Closed here so the reads after removeDatabase see the files with no other connection open.
    other.close();
  }
  QSqlDatabase::removeDatabase("calllog-other");
  // Read once more with every connection to the old file gone.
  EXPECT_EQ(callersIn(path), (QStringList{"1002", "1003"}));
  if (c.moved) EXPECT_EQ(callersIn(movedPath), QStringList{"1001"});
}

// Each label names its case, e.g.
// Cases/CallrunnerCallLogGone.TheNextRowGoesToANewFileAtThePath/moved_while_held.
INSTANTIATE_TEST_SUITE_P(Cases, CallrunnerCallLogGone,
                         testing::Values(GoneFileCase{"deleted", false, false},
                                         GoneFileCase{"moved", true, false},
                                         GoneFileCase{"deleted_while_held", false, true},
                                         GoneFileCase{"moved_while_held", true, true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
