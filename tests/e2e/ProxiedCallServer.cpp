/*
 * Runs one call server under a CallServerProcess on its own scratch folder and socket, and drives
 * its lines through that process's remote client. start writes Lines.ini with a fresh UDP port per
 * line and the CRLF script, starts the process, then creates each line and waits until all report
 * waiting; restart repeats only the last two steps, keeping files and ports. Each line's status
 * column is mirrored into statuses_ and inCall_, which lineStatuses and callsUp read.
 */
#include "ProxiedCallServer.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteLine.h"
#include "tests/support/TestEnvironment.h"

namespace {

const QString kWaiting = QStringLiteral("Waiting for call ....");

QString serverFolder(int index) {
  const QString folder =
      QDir(testenv::scratchFolder()).filePath(QStringLiteral("server%1").arg(index));
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

ProxiedCallServer::ProxiedCallServer(int index, int lineCount, const QStringList& lineKeys)
    : index_(index),
      lineCount_(lineCount),
      lineKeys_(lineKeys),
      appFolder_(serverFolder(index)),
      process_(
          appFolder_,
          QDir(testenv::scratchFolder()).filePath(QStringLiteral("server%1.sock").arg(index))) {}

// Without its console the server stops its lines and exits by itself.
ProxiedCallServer::~ProxiedCallServer() { process_.stop(); }

QString ProxiedCallServer::linesFile() const { return QDir(appFolder_).filePath("Lines.ini"); }

QString ProxiedCallServer::scriptFile() const { return QDir(appFolder_).filePath("Proxied.qvs"); }

QString ProxiedCallServer::start(const QStringList& scriptSections) {
  if (const QString error = writeFiles(scriptSections); !error.isEmpty()) return error;
  if (const QString error = process_.start(); !error.isEmpty()) return error;
  return startLines();
}

QString ProxiedCallServer::restart() {
  process_.stop();
  // startLines appends one entry per line, so the old ones go first; otherwise index i and the
  // count of waiting lines would still see the killed server's lines.
  lines_.clear();
  statuses_.clear();
  inCall_.clear();
  if (const QString error = process_.start(); !error.isEmpty()) return error;
  return startLines();
}

QString ProxiedCallServer::writeFiles(const QStringList& scriptSections) {
  QString ini;
  for (int i = 0; i < lineCount_; ++i) {
    // sipPorts_ grows with every call, so the files are written once per object; restart reuses
    // these same ports.
    sipPorts_ << testenv::freeUdpPort();
    ini += CallServerProcess::lineGroup(i + 1, QStringLiteral("SIP Line %1").arg(i + 1),
                                        sipPorts_.back(), lineKeys_);
  }
  QFile lines(linesFile());
  if (!lines.open(QIODevice::WriteOnly) || lines.write(ini.toUtf8()) < 0)
    return QStringLiteral("cannot write ") + linesFile();
  QFile script(scriptFile());
  if (!script.open(QIODevice::WriteOnly) ||
      script.write(scriptSections.join("\n\n").replace("\n", "\r\n").toUtf8() + "\r\n") < 0)
    return QStringLiteral("cannot write ") + scriptFile();
  return {};
}

// The lines as the console starts them, each answering at the first ring;
// the status column is followed for each.
QString ProxiedCallServer::startLines() {
  for (int i = 0; i < lineCount_; ++i) {
    remote::RemoteLine* line = process_.client()->createLine(i + 1);
    statuses_ << QString();
    inCall_ << false;
    // The line is the connection's context, so the handler goes away with the line.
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
    line->InitTAPI(QStringLiteral("SIP Line %1").arg(i + 1), i + 1, appFolder_, scriptFile());
    lines_ << line;
  }
  // Allows up to 10 s for every line's status to read exactly kWaiting; the failure text lists
  // what each line showed instead.
  if (!QTest::qWaitFor([this] { return statuses_.count(kWaiting) == lineCount_; }, 10000))
    return QStringLiteral("lines did not start: ") + statuses_.join(" | ");
  return {};
}

void ProxiedCallServer::kill() { process_.kill(); }

QStringList ProxiedCallServer::lineStatuses() const { return statuses_; }

int ProxiedCallServer::callsUp() const { return int(inCall_.count(true)); }

int ProxiedCallServer::callLogRowCount() const {
  const QString path = QDir(appFolder_).filePath("CallLog.db");
  if (!QFile::exists(path)) return 0;
  const QString name = QStringLiteral("proxied-calllog-%1").arg(index_);
  // Stays -1 when the database cannot be opened or queried, while a missing file gives 0.
  int count = -1;
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    // Read-only, and waits up to 5 s on a lock the running server holds instead of failing at
    // once.
    db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
    if (db.open()) {
      QSqlQuery query("SELECT COUNT(*) FROM CallLog", db);
      if (query.next()) count = query.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return count;
}
