#include "CallServerLink.h"

#include <signal.h>

#include <QFile>

#include "ProgramStarter.h"
#include "platform/remote/RemoteLine.h"

namespace linedeck {

const QString CallServerLink::kServerProgram = QStringLiteral("callrunner");
const char CallServerLink::kSocketVariable[] = "VEXAIVRS_SOCKET";

QString CallServerLink::configuredSocketPath() {
  const QString fromEnvironment = qEnvironmentVariable(kSocketVariable);
  return fromEnvironment.isEmpty() ? remote::remoteDefaultSocketPath() : fromEnvironment;
}

qint64 CallServerLink::startServerProgram(const QString& socketPath) {
  qint64 processId = 0;
  if (!ProgramStarter::startDetached(kServerProgram, {QStringLiteral("--socket"), socketPath},
                                     &processId))
    return 0;
  return processId;
}

CallServerLink::CallServerLink(const QString& socketPath, bool serverStarted, int connectTimeoutMs,
                               QObject* parent)
    : QObject(parent),
      socketPath_(socketPath),
      serverStarted_(serverStarted),
      connectTimeoutMs_(connectTimeoutMs) {
  connect(&client_, &remote::RemoteClient::connected, this, [this] {
    connecting_ = false;
    everConnected_ = true;
    emit connected();
  });
  connect(&client_, &remote::RemoteClient::connectFailed, this, &CallServerLink::connectionFailed);
  connect(&client_, &remote::RemoteClient::disconnected, this, &CallServerLink::connectionLost);
}

CallServerLink::~CallServerLink() {
  // Going away closes the connection; that is no failure to report.
  client_.disconnect(this);
  stopUnreachedServer();
}

// A server that this console started and never connected to (no port was
// ever started) ends only when its last client leaves, which never happens:
// it goes with the console. Only the process started here with this socket
// path is asked to stop, never one that merely took over its id.
void CallServerLink::stopUnreachedServer() {
  if (everConnected_ || startedServer_ <= 0) return;
  QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(startedServer_));
  if (!commandLine.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> arguments = commandLine.readAll().split('\0');
  const QByteArray socketArgument = QFile::encodeName(socketPath_);
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "--socket" && arguments[i + 1] == socketArgument) {
      ::kill(pid_t(startedServer_), SIGTERM);
      return;
    }
  }
}

remote::RemoteLine* CallServerLink::createLine(int port) {
  ensureConnected();
  return client_.createLine(port);
}

void CallServerLink::ensureConnected() {
  if (connecting_ || client_.isConnected()) return;
  if (!serverStarted_) startedServer_ = startServerProgram(socketPath_);
  serverStarted_ = true;
  connecting_ = true;
  client_.connectToServer(socketPath_, connectTimeoutMs_);
}

void CallServerLink::startServerAgain() {
  abandonConnecting();
  // A server started by the last attempt and never reached would hold its
  // lines' ports against the next one.
  stopUnreachedServer();
  serverStarted_ = false;
  startedServer_ = startServerProgram(socketPath_);
  if (startedServer_ <= 0) {
    // Reported from the event loop, as a failed connection would be.
    QMetaObject::invokeMethod(
        this,
        [this] {
          emit failed(QStringLiteral("The call server program could not be started: %1")
                          .arg(ProgramStarter::programPath(kServerProgram)));
        },
        Qt::QueuedConnection);
    return;
  }
  // A new server has not been reached yet; one this console never reaches
  // goes with it.
  serverStarted_ = true;
  everConnected_ = false;
  ensureConnected();
}

void CallServerLink::abandonConnecting() {
  if (!connecting_) return;
  connecting_ = false;
  client_.disconnectFromServer();
}

void CallServerLink::connectionFailed(const QString& error) {
  connecting_ = false;
  serverStarted_ = false;
  emit failed(QStringLiteral("Cannot connect to the call server (%1): %2").arg(socketPath_, error));
}

void CallServerLink::connectionLost() {
  connecting_ = false;
  serverStarted_ = false;
  emit lost(QStringLiteral("The connection to the call server was lost"));
}

}  // namespace linedeck
