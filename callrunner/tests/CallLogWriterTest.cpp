// The call-log row in a real SQLite file.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "callrunner/CallLogWriter.h"
#include "callrunner/clsFlowData.h"
#include "tests/support/TestEnvironment.h"

namespace {

class CallrunnerCallLog : public testing::Test {
 protected:
  clsFlowData record(const QString& caller) {
    clsFlowData r;
    r.strClAppPath = folder_;
    r.strCallerID = caller;
    r.DtCallTime = QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9));
    r.strCallFlow = "[Connected]  [End Call]";
    r.strScriptFile = "/scripts/it's.qvs";
    return r;
  }

  QList<QStringList> rows() {
    QList<QStringList> result;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "calllog-reader");
      db.setDatabaseName(QDir(folder_).filePath("CallLog.db"));
      EXPECT_TRUE(db.open());
      QSqlQuery q("SELECT CallerId, CallTime, FlowPath, RecFileName, ScriptName FROM CallLog", db);
      while (q.next()) {
        QStringList row;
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
  r.strCallFlow = QString(5000, u'x') + "'; DROP TABLE CallLog; --";
  r.strRecordedFileName = "/rec/a.wav";
  ASSERT_TRUE(CallLogWriter::SaveCallInfo(r));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0], (QStringList{"O'Brien", "03/03/2026 02:05 PM", r.strCallFlow, "/rec/a.wav",
                                    "/scripts/it's.qvs"}));
}

TEST_F(CallrunnerCallLog, CallTimeUsesTwelveHourClock) {
  EXPECT_EQ(CallLogWriter::callTimeText(QDateTime(QDate(2026, 12, 31), QTime(0, 7))),
            "31/12/2026 12:07 AM");
  EXPECT_EQ(CallLogWriter::callTimeText(QDateTime()), "");
}

TEST_F(CallrunnerCallLog, TwoWritersAtOnceLoseNoRow) {
  constexpr int kRowsEach = 40;
  auto writer = [this](const QString& caller) {
    return QThread::create([this, caller] {
      for (int i = 0; i < kRowsEach; ++i) EXPECT_TRUE(CallLogWriter::SaveCallInfo(record(caller)));
    });
  };
  std::unique_ptr<QThread> first(writer("1001"));
  std::unique_ptr<QThread> second(writer("1002"));
  first->start();
  second->start();
  first->wait();
  second->wait();
  EXPECT_EQ(rows().size(), 2 * kRowsEach);
}

TEST_F(CallrunnerCallLog, AnUnwritableFolderFailsWithAReason) {
  clsFlowData r = record("1");
  r.strClAppPath = QDir(testenv::scratchFolder()).filePath("no/such/folder");
  QString error;
  EXPECT_FALSE(CallLogWriter::SaveCallInfo(r, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(CallrunnerCallLog, ValuesACallNeverGotAreEmptyTextsNotNulls) {
  clsFlowData unanswered;
  unanswered.strClAppPath = folder_;
  ASSERT_TRUE(CallLogWriter::SaveCallInfo(unanswered));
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

}  // namespace
