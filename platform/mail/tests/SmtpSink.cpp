#include "SmtpSink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "tests/support/TestEnvironment.h"

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

SmtpSink::SmtpSink() {
  static int instance = 0;
  folder_ = testenv::scratchFolder() + QStringLiteral("/smtp-sink-%1").arg(++instance);
  QDir().mkpath(folder_);
  port_ = testenv::freeTcpPort();
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server_.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(MAIL_SMTP_SINK_SCRIPT), QString::number(port_), folder_});
  ready_ = QTest::qWaitFor(
               [this] {
                 return QFile::exists(folder_ + QStringLiteral("/ready")) ||
                        server_.state() == QProcess::NotRunning;
               },
               30000) &&
           server_.state() == QProcess::Running;
}

SmtpSink::~SmtpSink() {
  server_.closeWriteChannel();
  if (!server_.waitForFinished(5000)) {
    server_.kill();
    server_.waitForFinished();
  }
}

QString SmtpSink::address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

int SmtpSink::messageCount() const {
  return QDir(folder_).entryList({QStringLiteral("*.json")}, QDir::Files).size();
}

QByteArray SmtpSink::raw(int n) const {
  return readFile(folder_ + QStringLiteral("/%1.eml").arg(n));
}

QJsonObject SmtpSink::parsed(int n) const {
  return QJsonDocument::fromJson(readFile(folder_ + QStringLiteral("/%1.json").arg(n))).object();
}
