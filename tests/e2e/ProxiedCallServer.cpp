#include "ProxiedCallServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"
#include "tests/support/TestEnvironment.h"

namespace {
const QString kWaiting = QStringLiteral("Waiting for call ....");
}

ProxiedCallServer::ProxiedCallServer(int index, int lineCount)
    : index_(index), lineCount_(lineCount) {
  appFolder_ = QDir(testenv::scratchFolder()).filePath(QStringLiteral("server%1").arg(index));
  QDir().mkpath(appFolder_);
  socketPath_ = QDir(testenv::scratchFolder()).filePath(QStringLiteral("server%1.sock").arg(index));
}

ProxiedCallServer::~ProxiedCallServer() {
  if (client_) client_->disconnectFromServer();
  // Without its console the server stops its lines and exits by itself.
  if (!QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, 10000)) {
    process_.kill();
    process_.waitForFinished(5000);
  }
  delete client_;
}

QString ProxiedCallServer::linesFile() const { return QDir(appFolder_).filePath("Lines.ini"); }

QString ProxiedCallServer::start(const QStringList& scriptSections) {
  QString ini;
  for (int i = 0; i < lineCount_; ++i) {
    // RTP ranges as the other end-to-end tests take them: 40 ports a line
    // in this process's stretch of 800, the servers' lines one after another.
    const int rtpBase = 20000 + 40 * (index_ * lineCount_ + i) +
                        (QCoreApplication::applicationPid() % 12) * 800;
    ini += QStringLiteral(
               "[Line%1]\nName=SIP Line %1\nSipAddress=127.0.0.1\nSipPort=%2\nRtpPortMin=%3\n"
               "RtpPortMax=%4\nRingIntervalMs=4000\n\n")
               .arg(i + 1)
               .arg(testenv::freeUdpPort())
               .arg(rtpBase)
               .arg(rtpBase + 38);
  }
  QFile lines(linesFile());
  if (!lines.open(QIODevice::WriteOnly) || lines.write(ini.toUtf8()) < 0)
    return QStringLiteral("cannot write ") + linesFile();
  lines.close();
  const QString script = QDir(appFolder_).filePath("Proxied.qvs");
  QFile scriptFile(script);
  if (!scriptFile.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + script;
  scriptFile.write(scriptSections.join("\n\n").replace("\n", "\r\n").toUtf8() + "\r\n");
  scriptFile.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VEXAIVRS_APP_DIR", appFolder_);
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socketPath_});
  if (!process_.waitForStarted()) return process_.errorString();

  client_ = new remote::RemoteClient;
  QSignalSpy connected(client_, &remote::RemoteClient::connected);
  client_->connectToServer(socketPath_, 10000);
  if (!connected.wait(10000)) return QStringLiteral("the console could not connect");
  for (int i = 0; i < lineCount_; ++i) {
    remote::RemoteLine* line = client_->createLine(i + 1);
    statuses_ << QString();
    inCall_ << false;
    QObject::connect(line, &remote::RemoteLine::cellWritten, line,
                     [this, i](int, int column, const QString& text) {
                       if (column != 2) return;
                       statuses_[i] = text;
                       if (text.startsWith(QLatin1String("Call Connected"))) inCall_[i] = true;
                       if (text.startsWith(QLatin1String("Call Diconnected")) ||
                           text.startsWith(QLatin1String("Waiting for")))
                         inCall_[i] = false;
                     });
    line->setSettings({/*Rings*/ 1, /*Rate*/ 0, /*Volume*/ 100, /*Voice*/ 0});
    line->InitTAPI(QStringLiteral("SIP Line %1").arg(i + 1), i + 1, appFolder_, script);
    lines_ << line;
  }
  if (!QTest::qWaitFor([this] { return statuses_.count(kWaiting) == lineCount_; }, 10000))
    return QStringLiteral("lines did not start: ") + statuses_.join(" | ");
  return {};
}

void ProxiedCallServer::kill() {
  process_.kill();
  process_.waitForFinished(5000);
}

QStringList ProxiedCallServer::lineStatuses() const { return statuses_; }

int ProxiedCallServer::callsUp() const { return int(inCall_.count(true)); }

int ProxiedCallServer::callLogRowCount() const {
  const QString path = QDir(appFolder_).filePath("CallLog.db");
  if (!QFile::exists(path)) return 0;
  const QString name = QStringLiteral("proxied-calllog-%1").arg(index_);
  int count = -1;
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
    if (db.open()) {
      QSqlQuery query("SELECT COUNT(*) FROM CallLog", db);
      if (query.next()) count = query.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return count;
}
