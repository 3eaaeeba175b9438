// Call-log rows written on the queue's own thread into a real SQLite file,
// while another connection holds the file locked.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "callrunner/calllog/CallLogQueue.h"
#include "callrunner/calllog/CallLogWriter.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Each test writes to the call-log file that CallLogWriter::databasePath gives for
// testenv::appFolder().
class CallrunnerCallLogQueue : public testing::Test {
 protected:
  CallLogRow row(const QString& caller) {
    return {folder_, caller, "03/03/2026 02:05 PM", "[Connected]  [End Call]", "", "/s.qvs"};
  }

  // Another program's connection to the call log.
  QSqlDatabase otherConnection() {
    // A named connection so TearDown can remove it. It opens the same file the queue's writer
    // uses.
    auto db = QSqlDatabase::addDatabase("QSQLITE", "other-program");
    db.setDatabaseName(CallLogWriter::databasePath(folder_));
    EXPECT_TRUE(db.open());
    return db;
  }

  QStringList callers() {
    QStringList result;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "calllog-reader");
      db.setDatabaseName(CallLogWriter::databasePath(folder_));
      EXPECT_TRUE(db.open());
      QSqlQuery q("SELECT CallerId FROM CallLog ORDER BY rowid", db);
      while (q.next()) result << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("calllog-reader");
    return result;
  }

  void TearDown() override { QSqlDatabase::removeDatabase("other-program"); }

  QString folder_ = testenv::appFolder();
};

// Once the first row has created the file, an exclusive transaction from the other connection
// blocks the queue. The five rows must wait past the busy time-out. After the commit they all land
// in append order.
TEST_F(CallrunnerCallLogQueue, RowsWaitForALockedFileAndKeepTheirOrder) {
  CallLogQueue queue;
  queue.append(row("first"));
  ASSERT_TRUE(queue.waitUntilDone(10000));
  {
    QSqlDatabase other = otherConnection();
    QSqlQuery lock(other);
    ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
    const QStringList later{"1", "2", "3", "4", "5"};
    for (const QString& caller : later) queue.append(row(caller));
    // Longer than one attempt's busy time-out: the rows must outlast it.
    EXPECT_FALSE(queue.waitUntilDone(3 * CallLogWriter::kBusyTimeoutMs));
    ASSERT_TRUE(lock.exec("COMMIT"));
  }
  ASSERT_TRUE(queue.waitUntilDone(10000));
  EXPECT_EQ(callers(), (QStringList{"first", "1", "2", "3", "4", "5"}));
  // Waiting on the lock leaves this line in the log.
  EXPECT_TRUE(testenv::logText().contains("The call log is locked"));
}

// After the first row, journal_mode reads "wal". A write still completes while the other
// connection holds a read transaction open.
TEST_F(CallrunnerCallLogQueue, TheFileIsInWriteAheadModeSoReadersDoNotBlockTheWriter) {
  CallLogQueue queue;
  queue.append(row("first"));
  ASSERT_TRUE(queue.waitUntilDone(10000));
  QSqlDatabase other = otherConnection();
  QSqlQuery reader(other);
  ASSERT_TRUE(reader.exec("PRAGMA journal_mode"));
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.value(0).toString(), "wal");
  // A read left open, as a viewer paging through the log would.
  ASSERT_TRUE(reader.exec("BEGIN"));
  ASSERT_TRUE(reader.exec("SELECT CallerId FROM CallLog"));
  ASSERT_TRUE(reader.next());
  queue.append(row("second"));
  EXPECT_TRUE(queue.waitUntilDone(10000));
  // Releases the open SELECT before COMMIT ends the read.
  reader.finish();
  ASSERT_TRUE(reader.exec("COMMIT"));
  EXPECT_EQ(callers(), (QStringList{"first", "second"}));
}

// With the file locked, stop(100) gives up on the "late" row. The loss is logged with its count,
// and only "first" reaches the file.
TEST_F(CallrunnerCallLogQueue, StoppingWhileLockedLogsTheRowsLost) {
  auto queue = std::make_unique<CallLogQueue>();
  queue->append(row("first"));
  ASSERT_TRUE(queue->waitUntilDone(10000));
  QSqlDatabase other = otherConnection();
  QSqlQuery lock(other);
  ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE"));
  queue->append(row("late"));
  queue->stop(100);
  ASSERT_TRUE(lock.exec("COMMIT"));
  EXPECT_TRUE(testenv::logText().contains(
      "Callrunner:ModData:SaveCallInfo: <<Error>> : 5 : The call log stayed locked; 1 call-log "
      "rows were not written"));
  EXPECT_EQ(callers(), QStringList{"first"});
}

// The "lost" row points at a folder that does not exist, so the database refuses it. That failure
// is logged with number 5, and "kept" is still written.
TEST_F(CallrunnerCallLogQueue, ARowTheDatabaseRefusesIsLoggedAndTheNextIsWritten) {
  CallLogQueue queue;
  CallLogRow lost = row("lost");
  lost.appFolder = QDir(testenv::scratchFolder()).filePath("no/such/folder");
  queue.append(lost);
  queue.append(row("kept"));
  ASSERT_TRUE(queue.waitUntilDone(10000));
  EXPECT_EQ(callers(), QStringList{"kept"});
  EXPECT_TRUE(testenv::logText().contains("Callrunner:ModData:SaveCallInfo: <<Error>> : 5 : "));
}

}  // namespace
