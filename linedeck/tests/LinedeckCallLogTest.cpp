/*
 * Exercises the call log window against a SQLite file that is written into the application folder
 * before the window opens. Each test builds the fixture database through one named connection and
 * writes six calls over two days, plus recordings for two of them. It then drives the window
 * through its child widgets' object names and reads back, from the RecordingPresenter member, the
 * texts and icons of the messages the window produced. TearDown deletes the window before it drops
 * the connection. A test that needs no database must not call fixture(), because opening the
 * connection creates the file.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QDateEdit>
#include <QFile>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QtEndian>

#include "LinedeckTestSupport.h"
#include "linedeck/FrmCallLog.h"
#include "linedeck/ModGeneral.h"
#include "tests/support/TestEnvironment.h"

using linedeck::FrmCallLog;
using linedeck::ModGeneral;
using namespace linedecktest;

namespace {

// The one connection name that fixture() reuses and TearDown removes.
const QString kConnection = QStringLiteral("fixture");

QString databasePath() { return testenv::appFolder() + "/CallLog.db"; }
QString recording(const QString& name) { return testenv::appFolder() + "/RecFiles/" + name; }
// Day part written in front of each stored CallTime; the grid's time column is expected to show
// only the time that follows it.
QString day(const QDate& date) { return date.toString("dd/MM/yyyy"); }

// A short 8 kHz 16-bit mono wave file.
QByteArray waveFile() {
  // 800 samples of 2 bytes give a 1600-byte data chunk; the RIFF size counts the 36 header bytes
  // after it plus that data, 1636.
  const quint32 samples = 800;
  QByteArray bytes;
  auto put32 = [&](quint32 value) {
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), 4);
  };
  auto put16 = [&](quint16 value) {
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), 2);
  };
  bytes.append("RIFF");
  put32(36 + samples * 2);
  bytes.append("WAVEfmt ");
  // Format chunk of 16 bytes: PCM (1), one channel, 8000 Hz, 16000 bytes a second (8000 × 2
  // bytes), 2-byte frames of 16 bits.
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(16000);
  put16(2);
  put16(16);
  bytes.append("data");
  put32(samples * 2);
  // All-zero samples, that is, silence.
  bytes.append(QByteArray(samples * 2, '\0'));
  return bytes;
}

// One CallLog row; a null callerId variant is bound as SQL NULL, which callersInDatabase and the
// grid read back as an empty string.
struct Call {
  QVariant callerId;
  QString callTime;
  QString flowPath;
  QString recFileName;
  QString scriptName;
};

class LinedeckCallLog : public ::testing::Test {
 protected:
  void SetUp() override {
    today = QDate::currentDate();
    otherDay = today.addDays(-1);
  }

  void TearDown() override {
    // Deleting a null window does nothing, so tests that never open one need no special case.
    delete window;
    // Removed so the next test's fixture() adds the connection afresh.
    if (QSqlDatabase::contains(kConnection)) QSqlDatabase::removeDatabase(kConnection);
  }

  // Returns the shared connection, adding it on first use; opening it creates CallLog.db when
  // absent, so a test that checks the file stays missing must not call this first.
  QSqlDatabase fixture() {
    QSqlDatabase database = QSqlDatabase::contains(kConnection)
                                ? QSqlDatabase::database(kConnection)
                                : QSqlDatabase::addDatabase("QSQLITE", kConnection);
    database.setDatabaseName(databasePath());
    EXPECT_TRUE(database.open());
    return database;
  }

  // Runs one SQL statement and reports the driver's error text on failure without ending the test.
  void run(const QString& statement) {
    QSqlQuery query(fixture());
    EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
  }

  // Today: four calls, two of them without a recording and one whose
  // recording is gone; the day before: two calls.
  void writeCallLog() {
    run("CREATE TABLE CallLog (CallerId TEXT, CallTime TEXT, FlowPath TEXT, RecFileName TEXT, "
        "ScriptName TEXT)");
    // Inserted in this order, which is also the rowid order: today's rows are not in time order
    // (the 02:05 PM call comes before the 09:30 AM one), and the grid is expected to keep this
    // order. One caller id holds a single quote, one caller id is NULL, and one recording path
    // names a file that is never written.
    const Call calls[] = {
        {"5551234", day(today) + " 02:05 PM", "Start  Menu#1  Record  End", recording("a.wav"),
         "/srv/main.qvs"},
        {QVariant(), day(otherDay) + " 08:00 AM", "Start  End", recording("b.wav"),
         "/srv/main.qvs"},
        {"o'brien", day(today) + " 09:30 AM", "Start  End", "", "/srv/main.qvs"},
        {"6660000", day(today) + " 11:59 PM", "Start  Bye", "", "/srv/other.qvs"},
        {"7770000", day(today) + " 10:00 AM", "Start  Record", recording("gone.wav"),
         "/srv/main.qvs"},
        {"8880000", day(otherDay) + " 01:00 PM", "Start", "", "/srv/main.qvs"},
    };
    // Each row is bound through placeholders, so the quoted caller id needs no escaping here.
    for (const Call& call : calls) {
      QSqlQuery insert(fixture());
      insert.prepare("INSERT INTO CallLog VALUES (?, ?, ?, ?, ?)");
      for (const QVariant& value : {call.callerId, QVariant(call.callTime), QVariant(call.flowPath),
                                    QVariant(call.recFileName), QVariant(call.scriptName)})
        insert.addBindValue(value);
      ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    // Only a.wav (today) and b.wav (the day before) get files; gone.wav stays missing for the play
    // and delete tests.
    ASSERT_TRUE(writeFile(recording("a.wav"), waveFile()));
    ASSERT_TRUE(writeFile(recording("b.wav"), waveFile()));
  }

  // Every caller id across both days in rowid order, a NULL one as an empty string.
  QStringList callersInDatabase() {
    QStringList callers;
    QSqlQuery query(fixture());
    EXPECT_TRUE(query.exec("SELECT CallerId FROM CallLog ORDER BY rowid"));
    while (query.next()) callers << query.value(0).toString();
    return callers;
  }

  // The window reads the log while it opens, so a test writes the fixture before calling this.
  void openWindow() {
    window = new FrmCallLog(modGeneral);
    window->show();
  }

  QTableWidget* grid() { return child<QTableWidget>(window, "GrgCallLog"); }
  QString cell(int row, int column) {
    const QTableWidgetItem* item = grid()->item(row, column);
    // A cell with no item reads as empty text.
    return item ? item->text() : QString();
  }
  QStringList column(int column) {
    QStringList values;
    for (int row = 0; row < grid()->rowCount(); ++row) values << cell(row, column);
    return values;
  }
  void click(const char* name) {
    QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
  }
  void clickRow(int row) {
    // Clicks the middle of the row's second column inside the viewport, so the row is selected the
    // way a mouse click selects it.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->visualRect(grid()->model()->index(row, 1)).center());
  }
  // Picks a date and then presses Show; setting the date alone is not relied on to reload the
  // rows.
  void showDay(const QDate& date) {
    child<QDateEdit>(window, "DtpDate")->setDate(date);
    click("cmdShow1");
  }
  QString flowPath() { return child<QPlainTextEdit>(window, "TxtFlowPath")->toPlainText(); }

  QDate today;
  QDate otherDay;
  RecordingPresenter messages;
  ModGeneral modGeneral;
  FrmCallLog* window = nullptr;
};

// Rows keep their stored order and are numbered 1 to 4 from the top. The flow path column is
// hidden, and the flow path of the current row appears in TxtFlowPath: row 0 at opening, then row
// 3 after the click.
TEST_F(LinedeckCallLog, OpensOnTodaysCallsWithTheFirstSelected) {
  writeCallLog();
  openWindow();

  EXPECT_EQ(child<QDateEdit>(window, "DtpDate")->date(), today);
  EXPECT_EQ(column(FrmCallLog::NumberColumn), QStringList({"1", "2", "3", "4"}));
  EXPECT_EQ(column(FrmCallLog::CallerColumn),
            QStringList({"5551234", "o'brien", "6660000", "7770000"}));
  EXPECT_EQ(column(FrmCallLog::TimeColumn),
            QStringList({"02:05 PM", "09:30 AM", "11:59 PM", "10:00 AM"}));
  EXPECT_EQ(column(FrmCallLog::ScriptColumn).at(2), "/srv/other.qvs");
  EXPECT_EQ(column(FrmCallLog::RecordingColumn),
            QStringList({recording("a.wav"), "", "", recording("gone.wav")}));
  EXPECT_TRUE(grid()->isColumnHidden(FrmCallLog::FlowColumn));
  EXPECT_EQ(grid()->currentRow(), 0);
  EXPECT_TRUE(window->isRowSelected());
  EXPECT_EQ(flowPath(), "Start  Menu#1  Record  End");

  clickRow(3);
  EXPECT_EQ(flowPath(), "Start  Record");
  screenshot(window, "call-log");
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

// The day before holds the NULL caller first and 8880000 second, numbered again from 1. Thirty
// days earlier holds nothing, and with no row Delete answers with a plain message while Play
// answers with a critical one.
TEST_F(LinedeckCallLog, ShowingAnotherDayReplacesTheRows) {
  writeCallLog();
  openWindow();
  showDay(otherDay);
  EXPECT_EQ(column(FrmCallLog::CallerColumn), QStringList({"", "8880000"}));
  EXPECT_EQ(column(FrmCallLog::NumberColumn), QStringList({"1", "2"}));

  showDay(otherDay.addDays(-30));
  EXPECT_EQ(grid()->rowCount(), 0);
  EXPECT_FALSE(window->isRowSelected());
  click("cmdDel");
  click("cmdPlay");
  EXPECT_EQ(messages.texts(), QStringList({"Please select the row first", "Select file to play"}));
  EXPECT_EQ(messages.messages[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(messages.messages[1].icon, QMessageBox::Critical);
}

TEST_F(LinedeckCallLog, PlayReportsWhatKeepsARecordingFromPlaying) {
  writeCallLog();
  openWindow();
  const bool noDevice = QMediaDevices::audioOutputs().isEmpty();
  // All cases run on one window, and messages are cleared before each. Row 1 has no recording
  // name, row 3 names a missing file, and row 0's file exists, so its only possible complaint
  // comes from a machine with no audio outputs. Every message shown must be critical.
  const struct {
    int row;
    QStringList expected;
  } cases[] = {
      {1, {"No file recorded "}},
      {3, {"File Not Found "}},
      {0, noDevice ? QStringList{"no sound device"} : QStringList{}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.row);
    messages.messages.clear();
    clickRow(each.row);
    click("cmdPlay");
    EXPECT_EQ(messages.texts(), each.expected);
    for (const ShownMessage& message : messages.messages)
      EXPECT_EQ(message.icon, QMessageBox::Critical);
  }
}

TEST_F(LinedeckCallLog, DeleteRemovesOnlyTheSelectedCall) {
  writeCallLog();
  openWindow();

  // Two calls of the day have no recording; only the one chosen goes.
  clickRow(1);
  click("cmdDel");
  // Only the selected row went; the other call of today without a recording stays, and so do both
  // rows of the day before.
  EXPECT_EQ(callersInDatabase(), QStringList({"5551234", "", "6660000", "7770000", "8880000"}));
  EXPECT_EQ(column(FrmCallLog::CallerColumn), QStringList({"5551234", "6660000", "7770000"}));

  // Row 0 now holds the call with a.wav; deleting it removes that file but not b.wav, which
  // belongs to the other day's call.
  clickRow(0);
  click("cmdDel");
  EXPECT_FALSE(QFile::exists(recording("a.wav")));
  EXPECT_TRUE(QFile::exists(recording("b.wav")));
  EXPECT_EQ(callersInDatabase(), QStringList({"", "6660000", "7770000", "8880000"}));
  EXPECT_EQ(column(FrmCallLog::CallerColumn), QStringList({"6660000", "7770000"}));
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

// Delete All acts on the shown day, today: its four rows and any recording files go, while the
// other day's rows and b.wav stay.
TEST_F(LinedeckCallLog, DeleteAllRemovesTheDaysCallsAndRecordingsOnly) {
  writeCallLog();
  openWindow();
  click("cmdDelAll");
  EXPECT_EQ(grid()->rowCount(), 0);
  EXPECT_EQ(callersInDatabase(), QStringList({"", "8880000"}));
  EXPECT_FALSE(QFile::exists(recording("a.wav")));
  EXPECT_TRUE(QFile::exists(recording("b.wav")));
  // The missing recording of one call did not stop the others' deletion.
  EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join("; ").toStdString();
}

// No fixture is written, so no row exists and Delete's complaint proves that Return activated it;
// Return on Close then hides the window.
TEST_F(LinedeckCallLog, EnterPressesTheFocusedButton) {
  openWindow();
  auto* del = child<QPushButton>(window, "cmdDel");
  del->setFocus();
  QTest::keyClick(del, Qt::Key_Return);
  ASSERT_EQ(messages.texts(), QStringList{"Please select the row first"});
  auto* close = child<QPushButton>(window, "cmdClose");
  close->setFocus();
  QTest::keyClick(close, Qt::Key_Return);
  EXPECT_FALSE(window->isVisible());
}

// No database exists when the window opens: the grid is empty, no message is shown, and opening
// must not create CallLog.db.
TEST_F(LinedeckCallLog, MissingCallLogShowsNothingAndCreatesNothing) {
  openWindow();
  EXPECT_EQ(grid()->rowCount(), 0);
  EXPECT_TRUE(messages.messages.isEmpty());
  EXPECT_FALSE(QFile::exists(databasePath()));

  // Once the server has written the log, the next Show finds it.
  writeCallLog();
  // Show reads the log again instead of keeping what it found at opening, so the four calls of
  // today appear.
  click("cmdShow1");
  EXPECT_EQ(grid()->rowCount(), 4);
}

// A database file exists but has no CallLog table: one critical message, an error line in the log,
// and the window still shown.
TEST_F(LinedeckCallLog, MissingTableIsReportedAndTheWindowGoesOn) {
  run("CREATE TABLE Other (x TEXT)");
  openWindow();
  ASSERT_EQ(messages.messages.size(), 1);
  EXPECT_EQ(messages.messages[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(messages.messages[0].text.startsWith("The call log cannot be read"));
  EXPECT_TRUE(testenv::logText().contains("<<Error>> Call Log Show :: Error :: "));
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
