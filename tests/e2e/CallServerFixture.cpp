#include "CallServerFixture.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "tests/support/TestEnvironment.h"

QStringList CallServerFixture::LineUnderTest::statuses() const {
  QStringList texts;
  for (const Cell& cell : cells)
    if (cell.column == 2) texts << cell.text;
  return texts;
}

void CallServerFixture::SetUp() {
  appFolder_ = testenv::appFolder();
  socketPath_ = QDir(testenv::scratchFolder()).filePath("callrunner.sock");
}

void CallServerFixture::TearDown() {
  if (client_) {
    for (auto& line : lines_)
      if (line.proxy) line.proxy->release();
    client_->disconnectFromServer();
  }
  // The server stops its lines and exits when its last console has left.
  // The event loop runs meanwhile, so the console's goodbye reaches the server.
  const bool exited =
      QTest::qWaitFor([this] { return server_.state() == QProcess::NotRunning; }, 10000);
  if (!exited) {
    ADD_FAILURE() << "the call server did not exit after its console left";
    server_.kill();
    server_.waitForFinished(5000);
  }
  delete client_;
  client_ = nullptr;
}

QString CallServerFixture::writeScript(const QString& name, const QStringList& sections) {
  const QString path = QDir(appFolder_).filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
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
    // RTP within 20000..29999, apart from sipp's media ports above it: 40
    // ports a line (a line has one call at a time) in a stretch of 800 a
    // process, so that up to 20 lines stay inside their process's stretch
    // and up to 27 inside the range.
    const int rtpBase = 20000 + 40 * i + (QCoreApplication::applicationPid() % 12) * 800;
    ini += QStringLiteral(
               "[Line%1]\nName=%2\nSipAddress=127.0.0.1\nSipPort=%3\nRtpPortMin=%4\n"
               "RtpPortMax=%5\nRingIntervalMs=4000\n")
               .arg(i + 1)
               .arg(line.name)
               .arg(line.sipPort)
               .arg(rtpBase)
               .arg(rtpBase + 38);
    for (const QString& key : std::as_const(extraLineKeys_)) ini += key + u'\n';
    ini += u'\n';
    lines_ << line;
  }
  QFile file(QDir(appFolder_).filePath("Lines.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(ini.toUtf8());
  file.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VEXAIVRS_APP_DIR", appFolder_);
  server_.setProcessEnvironment(environment);
  server_.setProcessChannelMode(QProcess::ForwardedChannels);
  server_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socketPath_});
  ASSERT_TRUE(server_.waitForStarted()) << server_.errorString().toStdString();

  client_ = new remote::RemoteClient;
  QSignalSpy connected(client_, &remote::RemoteClient::connected);
  client_->connectToServer(socketPath_, 10000);
  ASSERT_TRUE(connected.wait(10000)) << "the console could not connect to the call server";
}

void CallServerFixture::startLine(int index, const QString& scriptPath) {
  LineUnderTest& line = lines_[index];
  line.proxy = client_->createLine(index + 1);
  QObject::connect(line.proxy, &remote::RemoteLine::cellWritten, line.proxy,
                   [this, index](int row, int column, const QString& text) {
                     lines_[index].cells << Cell{row, column, text};
                   });
  line.proxy->setSettings({/*Rings*/ 1, /*Rate*/ 0, /*Volume*/ 100, /*Voice*/ 0});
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
  if (!QFile::exists(path)) return rows;
  {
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

QStringList CallServerFixture::logLines() const {
  QStringList lines;
  QDir folder(QDir(appFolder_).filePath("Log"));
  for (const QString& name : folder.entryList({"*.Log"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly))
      lines += QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
  return lines;
}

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
