/*
 * Runs a call server in another process for end-to-end tests. SetUp fixes the app folder and
 * socket path and builds the server object. startServer writes one Lines.ini group per line, each
 * on a free UDP port, and starts the server. startLine then creates a remote line through its
 * client, records every cell the line writes and waits for its waiting status. The other helpers
 * read back what the server left behind: call log rows from SQLite, lines from the Log folder, and
 * status texts.
 */
#include "CallServerFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "CallerScenario.h"
#include "tests/support/TestEnvironment.h"

// Statuses are the texts written to column 2, kept in the order they were written; cells in other
// columns are ignored.
QStringList CallServerFixture::LineUnderTest::statuses() const {
  QStringList texts;
  for (const Cell& cell : cells)
    if (cell.column == 2) texts << cell.text;
  return texts;
}

void CallServerFixture::SetUp() {
  appFolder_ = testenv::appFolder();
  socketPath_ = QDir(testenv::scratchFolder()).filePath("callrunner.sock");
  server_ = std::make_unique<CallServerProcess>(appFolder_, socketPath_);
}

void CallServerFixture::TearDown() {
  // client_ is null until startServer runs, so proxies are only released once a client has
  // existed.
  if (client_)
    for (auto& line : lines_)
      if (line.proxy) line.proxy->release();
  client_ = nullptr;
  if (!server_->stop()) ADD_FAILURE() << "the call server did not exit after its console left";
}

QString CallServerFixture::writeScript(const QString& name, const QStringList& sections) {
  const QString path = QDir(appFolder_).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // Sections are joined with a blank line and every line end becomes CRLF. The second replace
  // undoes the doubling of ends that were already CRLF: "a\r\nb" becomes "a\r\r\nb", then
  // "a\r\nb". A final CRLF is appended.
  file.write(sections.join("\r\n\r\n").replace("\n", "\r\n").replace("\r\r\n", "\r\n").toUtf8() +
             "\r\n");
  return path;
}

void CallServerFixture::startServer(int lineCount) {
  QString ini;
  for (int i = 0; i < lineCount; ++i) {
    LineUnderTest line;
    line.name = QStringLiteral("SIP Line %1").arg(i + 1);
    line.sipPort = testenv::freeUdpPort();
    ini += CallServerProcess::lineGroup(i + 1, line.name, line.sipPort, extraLineKeys_);
    lines_ << line;
  }
  QFile file(QDir(appFolder_).filePath("Lines.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ini.toUtf8());
  file.close();

  const QString error = server_->start();
  // The client is taken before the assertion, so TearDown still sees it when start reports an
  // error and the assertion returns early.
  client_ = server_->client();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
}

void CallServerFixture::startLine(int index, const QString& scriptPath, int rings) {
  LineUnderTest& line = lines_[index];
  line.proxy = client_->createLine(index + 1);
  // The proxy is the connection's context, so the handler goes away with the proxy. It captures
  // the index and appends each cell to lines_[index].
  QObject::connect(line.proxy, &remote::RemoteLine::cellWritten, line.proxy,
                   [this, index](int row, int column, const QString& text) {
                     lines_[index].cells << Cell{row, column, text};
                   });
  line.proxy->setSettings({rings, /*Rate*/ 0, /*Volume*/ 100, /*Voice*/ 0});
  line.proxy->InitTAPI(line.name, index + 1, appFolder_, scriptPath);
  ASSERT_TRUE(waitForStatus(index, "Waiting for call ...."))
      << line.statuses().join(" | ").toStdString();
}

bool CallServerFixture::waitForStatus(int index, const QString& text, int timeoutMs) const {
  return QTest::qWaitFor([&] { return lines_[index].statuses().contains(text); }, timeoutMs);
}

QList<QStringList> CallServerFixture::callLogRows() const {
  QList<QStringList> rows;
  const QString path = QDir(appFolder_).filePath("CallLog.db");
  // With no database file yet, the result is an empty list.
  if (!QFile::exists(path)) return rows;
  {
    // The handle lives in its own scope so that it is gone before removeDatabase. The busy timeout
    // lets a read wait up to 5 s while the server holds a lock.
    auto db = QSqlDatabase::addDatabase("QSQLITE", "e2e-calllog");
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
    if (db.open()) {
      QSqlQuery query("SELECT CallerId, CallTime, FlowPath, RecFileName, ScriptName FROM CallLog",
                      db);
      while (query.next()) {
        QStringList row;
        for (int i = 0; i < 5; ++i) row << query.value(i).toString();
        rows << row;
      }
    }
  }
  QSqlDatabase::removeDatabase("e2e-calllog");
  return rows;
}

bool CallServerFixture::waitForRows(int count, int timeoutMs) const {
  return QTest::qWaitFor([&] { return callLogRows().size() >= count; }, timeoutMs);
}

// Places a call that the caller hangs up, waits up to 20 s for a last row with that caller id, and
// returns the rows before it. It records a failure and returns empty if the call fails or its row
// never appears.
QList<QStringList> CallServerFixture::rowsBeforeALaterCall(int index, const QString& caller) {
  CallerScenario later(caller, {}, CallerScenario::Ending::CallerHangsUp);
  later.start(lines_[index].sipPort);
  if (!later.waitForSuccess()) {
    ADD_FAILURE() << "the later call failed: " << later.report().toStdString();
    return {};
  }
  const auto laterRowIn = [&] {
    const QList<QStringList> rows = callLogRows();
    return !rows.isEmpty() && rows.last()[0] == caller;
  };
  if (!QTest::qWaitFor(laterRowIn, 20000)) {
    ADD_FAILURE() << "no row of the later call from " << caller.toStdString();
    return {};
  }
  QList<QStringList> rows = callLogRows();
  rows.removeLast();
  return rows;
}

QStringList CallServerFixture::logLines() const {
  QStringList lines;
  QDir folder(QDir(appFolder_).filePath("Log"));
  // Only files matching *.Log are read, in name order. Lines are split on CRLF and empty ones are
  // dropped.
  for (const QString& name : folder.entryList({"*.Log"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly))
      lines += QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
  return lines;
}

// Each expected line must appear after the previous one's match, with any lines allowed in
// between. Expected {"a","c"} in {"a","b","c"} succeeds; {"c","a"} fails.
testing::AssertionResult containsInOrder(const QStringList& actual, const QStringList& expected) {
  qsizetype at = 0;
  for (const QString& line : expected) {
    const qsizetype found = actual.indexOf(line, at);
    if (found < 0)
      return testing::AssertionFailure()
             << "missing (in order): \"" << line.toStdString() << "\"\nin:\n"
             << actual.join("\n").toStdString();
    at = found + 1;
  }
  return testing::AssertionSuccess();
}
