#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <thread>
#include <vector>

#include "LineconfTestFiles.h"
#include "lineconf/clsLog.h"
#include "tests/support/TestEnvironment.h"

using lineconf::clsLog;

namespace {

QDateTime at(const char* localTime) {
  return QDateTime::fromString(QString::fromLatin1(localTime), "yyyy-MM-dd HH:mm:ss");
}

class LineconfLog : public ::testing::Test {
 protected:
  void SetUp() override { QDir(logFolder()).removeRecursively(); }

  static QString logFolder() { return testenv::appFolder() + "/Log"; }
  static QString logFile(const char* name) { return logFolder() + "/" + name; }
};

TEST_F(LineconfLog, FileNameIsTheLocalHourOfWriting) {
  struct Case {
    const char* time;
    const char* name;
  };
  const Case cases[] = {{"2024-03-07 09:40:00", "20240307-09.Log"},
                        {"2024-12-31 23:59:59", "20241231-23.Log"},
                        {"2025-01-01 00:00:00", "20250101-00.Log"},
                        {"2024-10-05 14:00:01", "20241005-14.Log"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(clsLog::hourFileName(at(c.time)), c.name);
  }
}

TEST_F(LineconfLog, FirstLineCreatesTheFolderAndWritesTextWithCrLf) {
  clsLog log([] { return at("2024-03-07 09:40:00"); });
  EXPECT_TRUE(log.LogFileName().endsWith("/Log/QvIVRS.Log")) << log.LogFileName().toStdString();
  ASSERT_FALSE(QFileInfo::exists(logFolder()));

  log.setLog("Main Before Show Splash");
  log.setLog("");
  log.setLog("Tapi Event :: Call Notification ");

  EXPECT_EQ(log.LogFileName(), logFile("20240307-09.Log"));
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-09.Log")),
            QByteArray("Main Before Show Splash\r\n\r\nTapi Event :: Call Notification \r\n"));
}

TEST_F(LineconfLog, ControlCharactersInATextAreWrittenEscapedSoNoTextForgesALine) {
  struct Case {
    QString text;
    QByteArray written;
  };
  const Case cases[] = {
      {"Caller Id : 555\r\nCall Connected", "Caller Id : 555\\r\\nCall Connected"},
      {"lone\nfeed and lone\rreturn", "lone\\nfeed and lone\\rreturn"},
      {QString("ca") + QChar(0) + "ller\t!", "ca\\0ller\\t!"},
      {QString("bell") + QChar(7) + QChar(0x7f) + QChar(0x1b) + "[2J", "bell\\x07\\x7F\\x1B[2J"},
      {QString("next") + QChar(0x85) + "line" + QChar(0x2028) + "sep",
       "next\\u{85}line\\u{2028}sep"},
      {"greeting\\beep.wav caf\u00e9", "greeting\\beep.wav caf\xc3\xa9"},
  };
  clsLog log([] { return at("2024-03-07 09:40:00"); });
  QByteArray expected;
  for (const Case& c : cases) {
    log.setLog(c.text);
    expected += c.written + "\r\n";
  }
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-09.Log")), expected);
}

TEST_F(LineconfLog, AnEntryOfSeveralLinesKeepsItsOwnBreaksOnly) {
  clsLog log([] { return at("2024-03-07 09:40:00"); });
  log.setLogLines({"-----", "Run :: one\r\ntwo"});
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-09.Log")),
            QByteArray("-----\r\nRun :: one\\r\\ntwo\r\n"));
}

TEST_F(LineconfLog, LinesEitherSideOfAnHourGoToTwoFiles) {
  QDateTime now = at("2024-03-07 10:59:59");
  clsLog log([&now] { return now; });
  log.setLog("before");
  now = at("2024-03-07 11:00:00");
  log.setLog("after");

  EXPECT_EQ(lineconftest::readAll(logFile("20240307-10.Log")), QByteArray("before\r\n"));
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-11.Log")), QByteArray("after\r\n"));
  EXPECT_EQ(log.LogFileName(), logFile("20240307-11.Log"));
}

TEST_F(LineconfLog, InstancesAppendToTheSameFileAndNonAsciiTextIsUtf8) {
  const auto clock = [] { return at("2024-03-07 12:10:00"); };
  clsLog first(clock);
  clsLog second(clock);
  first.setLog("one");
  second.setLog(QString::fromUtf8("Grüße"));
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-12.Log")),
            QByteArray("one\r\nGr\xc3\xbc\xc3\x9f"
                       "e\r\n"));
}

TEST_F(LineconfLog, SettingLogFileNameDoesNotRedirectLines) {
  clsLog log([] { return at("2024-03-07 13:00:00"); });
  log.setLogFileName(testenv::scratchFolder() + "/elsewhere.Log");
  EXPECT_EQ(log.LogFileName(), testenv::scratchFolder() + "/elsewhere.Log");
  log.setLog("line");
  EXPECT_EQ(log.LogFileName(), logFile("20240307-13.Log"));
  EXPECT_FALSE(QFileInfo::exists(testenv::scratchFolder() + "/elsewhere.Log"));
}

TEST_F(LineconfLog, DeleteLogFileRemovesTheLastFileAndIgnoresAMissingOne) {
  clsLog log([] { return at("2024-03-07 14:00:00"); });
  log.DeleteLogFile();  // nothing written yet: nothing to delete
  log.setLog("line");
  ASSERT_TRUE(QFileInfo::exists(logFile("20240307-14.Log")));
  log.DeleteLogFile();
  EXPECT_FALSE(QFileInfo::exists(logFile("20240307-14.Log")));
  log.DeleteLogFile();
}

// The hour's file stays open between lines: a file deleted or moved away
// meanwhile (by the console, or by hand) must not swallow the lines after.
TEST_F(LineconfLog, ALineAfterTheFileWasDeletedOrMovedGoesToTheFileOfItsName) {
  const QString path = logFile("20240307-16.Log");
  const std::function<void()> removals[] = {
      [&] { QFile::remove(path); },
      [&] { QFile::rename(path, path + ".old"); },
      [&] { QDir(logFolder()).removeRecursively(); },
  };
  for (const auto& remove : removals) {
    clsLog log([] { return at("2024-03-07 16:00:00"); });
    log.setLog("before");
    remove();
    log.setLog("after");
    EXPECT_EQ(lineconftest::readAll(path), QByteArray("after\r\n"));
    QDir(logFolder()).removeRecursively();
  }
}

TEST_F(LineconfLog, UnwritableLogIsReportedOnStandardErrorAndTheCallerGoesOn) {
  // A plain file where the "Log" folder should be: neither folder nor file can be made.
  ASSERT_TRUE(lineconftest::writeFile(logFolder(), "not a folder"));
  clsLog log([] { return at("2024-03-07 15:00:00"); });

  testing::internal::CaptureStderr();
  log.setLog("lost line");
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_NE(errors.find("lost line"), std::string::npos) << errors;
  EXPECT_NE(errors.find("20240307-15.Log"), std::string::npos) << errors;
  QFile::remove(logFolder());
}

// The console and the call server append to one file at the same time; each
// line must arrive whole.
TEST_F(LineconfLog, ConcurrentWritersNeverInterleaveLines) {
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 2000;
  const auto clock = [] { return at("2024-03-07 16:00:00"); };
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w, clock] {
      clsLog log(clock);
      const QString filler(300, QChar('a' + w));
      for (int i = 0; i < kLinesEach; ++i)
        log.setLog(QString("w%1 #%2 %3").arg(w).arg(i).arg(filler));
    });
  }
  for (std::thread& writer : writers) writer.join();

  const QByteArray text = lineconftest::readAll(logFile("20240307-16.Log"));
  ASSERT_TRUE(text.endsWith("\r\n"));
  QList<QByteArray> lines = text.split('\n');
  lines.removeLast();  // after the final line's LF
  ASSERT_EQ(lines.size(), kWriters * kLinesEach);
  std::vector<int> nextIndex(kWriters, 0);
  for (const QByteArray& rawLine : lines) {
    ASSERT_TRUE(rawLine.endsWith('\r')) << rawLine.toStdString();
    const QString line = QString::fromLatin1(rawLine.chopped(1));
    const int w = line.mid(1, line.indexOf(' ') - 1).toInt();
    ASSERT_TRUE(w >= 0 && w < kWriters) << line.toStdString();
    const QString expected =
        QString("w%1 #%2 %3").arg(w).arg(nextIndex[w]++).arg(QString(300, QChar('a' + w)));
    ASSERT_EQ(line, expected);
  }
}

}  // namespace

namespace {

// Writes deferred to the end of a turn for one test; every line goes out at
// once again afterwards, whatever the test did.
class LineconfLogAfterEachTurn : public LineconfLog {
 protected:
  void SetUp() override {
    LineconfLog::SetUp();
    clsLog::writeAfterEachTurn([this] { ++flushRequests_; });
  }
  void TearDown() override { clsLog::writeAfterEachTurn({}); }

  int flushRequests_ = 0;
};

}  // namespace

// The lines of one turn wait for its end and go out together, in order,
// with one request per batch; after the flush a new batch asks again.
TEST_F(LineconfLogAfterEachTurn, LinesWaitForTheFlushAndKeepTheirOrder) {
  clsLog first([] { return at("2024-03-07 10:00:00"); });
  clsLog second([] { return at("2024-03-07 10:30:00"); });
  first.setLog("one");
  second.setLog("two");
  first.setLog("three");
  EXPECT_FALSE(QFileInfo::exists(logFile("20240307-10.Log")));
  EXPECT_EQ(flushRequests_, 1);

  clsLog::flushWaitingLines();
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-10.Log")),
            QByteArray("one\r\ntwo\r\nthree\r\n"));

  first.setLog("four");
  EXPECT_EQ(flushRequests_, 2);
  clsLog::writeAfterEachTurn({});  // back to writing at once: what waits goes first
  first.setLog("five");
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-10.Log")),
            QByteArray("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n"));
}

// Lines that wait across the turn of the hour each go to their own hour's
// file; a batch that grows past its bound is written without waiting.
TEST_F(LineconfLogAfterEachTurn, TheHoursFilesAndALargeBatchAreWrittenWithoutWaiting) {
  clsLog before([] { return at("2024-03-07 10:59:59"); });
  clsLog after([] { return at("2024-03-07 11:00:00"); });
  before.setLog("last of ten");
  after.setLog("first of eleven");
  EXPECT_EQ(lineconftest::readAll(logFile("20240307-10.Log")), QByteArray("last of ten\r\n"));
  EXPECT_FALSE(QFileInfo::exists(logFile("20240307-11.Log")));

  const QString line(1000, QLatin1Char('x'));
  for (int i = 0; i < 100; ++i) after.setLog(line);
  const QByteArray written = lineconftest::readAll(logFile("20240307-11.Log"));
  EXPECT_TRUE(written.startsWith("first of eleven\r\n"));
  EXPECT_GE(written.size(), 64 * 1024);
  EXPECT_EQ(written.size() % 1002, 17);  // whole lines only: 17 bytes, then lines of 1002
}

// A deleted file is noticed at the flush as it is at each line.
TEST_F(LineconfLogAfterEachTurn, ABatchAfterTheFileWasDeletedGoesToTheFileOfItsName) {
  const QString path = logFile("20240307-16.Log");
  clsLog log([] { return at("2024-03-07 16:00:00"); });
  log.setLog("before");
  clsLog::flushWaitingLines();
  QFile::remove(path);
  log.setLog("after");
  clsLog::flushWaitingLines();
  EXPECT_EQ(lineconftest::readAll(path), QByteArray("after\r\n"));
}
