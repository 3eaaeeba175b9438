/*
 * Gives each test process its own temporary folder tree and points the environment and QSettings
 * at it, hands out ports through the process-wide PortWindows, finds a privileged UDP port nothing
 * holds, and ends programs a test started. setUp must run before any folder function, since each
 * of them reads the root folder it creates. The shutdown helpers work from /proc, matching
 * callrunner processes by the socket path on their command line.
 */
#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "PortWindows.h"

namespace testenv {
namespace {

// A function-local static, so the folder is removed as the program exits; before setUp it is null
// and sub() must not be called.
std::unique_ptr<QTemporaryDir>& root() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

QString sub(const char* name) { return root()->filePath(QString::fromLatin1(name)); }

}  // namespace

void setUp() {
  // QTemporaryDir replaces the trailing XXXXXX with random characters, so parallel test processes
  // get distinct trees.
  root() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/ivrtest-XXXXXX");
  if (!root()->isValid()) throw std::runtime_error("cannot create a temporary folder");
  for (const char* name : {"app", "config", "runtime", "scratch"}) QDir().mkpath(sub(name));
  // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
  QFile::setPermissions(sub("runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setenv("VEXAIVRS_APP_DIR", appFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", configFolder().toLocal8Bit().constData(), 1);
  setenv("XDG_RUNTIME_DIR", sub("runtime").toLocal8Bit().constData(), 1);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
}

QString appFolder() { return sub("app"); }
QString configFolder() { return sub("config"); }
QString scratchFolder() { return sub("scratch"); }
QString logText() {
  QString text;
  const QDir folder(appFolder() + QStringLiteral("/Log"));
  for (const QString& name : folder.entryList({QStringLiteral("*.Log")}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
  }
  return text;
}

// take(2) keeps the odd port above for RTCP, while take(1) may return an odd port.
quint16 freeUdpPort() { return PortWindows::instance().take(2); }
quint16 freeTcpPort() { return PortWindows::instance().take(1); }
quint16 freeUdpPortBlock(int count) { return PortWindows::instance().take(count); }

quint16 closedUdpPort() {
  QSet<quint16> bound;
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // "  sl  local_address rem_address ...": the local port is the hex after ':'.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // mid(1) skips the header line; an empty trailing line fails to parse and is dropped. For
    // example, local "0100007F:13C4" gives 0x13C4, which is 5060.
    for (const QByteArray& line : lines.mid(1)) {
      const QByteArray local = line.simplified().split(' ').value(1);
      bool ok = false;
      const uint port = local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16);
      if (ok) bound.insert(quint16(port));
    }
  }
  // Searches downward from 1023 and stops after 600; if every port in that range is bound, it
  // throws.
  for (quint16 port = 1023; port >= 600; --port)
    if (!bound.contains(port)) return port;
  throw std::runtime_error("every privileged UDP port from 600 up is bound");
}

void stopTimedProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (process.waitForFinished(5000)) return;
  process.kill();
  process.waitForFinished(5000);
}

QList<qint64> callServersOn(const QString& socketPath) {
  QList<qint64> found;
  const QByteArray socket = QFile::encodeName(socketPath);
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile commandLine("/proc/" + entry + "/cmdline");
    if (!commandLine.open(QIODevice::ReadOnly)) continue;
    // cmdline holds the arguments separated by NUL, so the socket path must equal one argument
    // exactly.
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    if (arguments.value(0).endsWith("callrunner") && arguments.contains(socket)) found << pid;
  }
  return found;
}

void endConsole(QProcess& console, const QString& socketPath) {
  if (console.state() != QProcess::NotRunning) {
    console.terminate();
    if (!console.waitForFinished(10000)) console.kill();
    console.waitForFinished(5000);
  }
  // The list is taken once, and each server gets its own ten-second wait, so several slow servers
  // can make the total wait longer.
  for (qint64 server : callServersOn(socketPath)) {
    const QDeadlineTimer deadline(10000);
    while (callServersOn(socketPath).contains(server) && !deadline.hasExpired())
      QThread::msleep(20);
    // Checks again after the wait so that a server which ended just as time ran out is not sent
    // SIGKILL.
    if (callServersOn(socketPath).contains(server)) ::kill(pid_t(server), SIGKILL);
  }
}

}  // namespace testenv
