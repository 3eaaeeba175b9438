#include "CallServerLink.h"

#include "ProgramStarter.h"
#include "RemoteLine.h"

namespace linedeck {

const QString CallServerLink::kServerProgram = QStringLiteral("callrunner");
const char CallServerLink::kSocketVariable[] = "VEXAIVRS_SOCKET";

QString CallServerLink::configuredSocketPath() {
  const QString fromEnvironment = qEnvironmentVariable(kSocketVariable);
  return fromEnvironment.isEmpty() ? remote::remoteDefaultSocketPath() : fromEnvironment;
}

void CallServerLink::startServerProgram(const QString& socketPath) {
  ProgramStarter::startDetached(kServerProgram, {QStringLiteral("--socket"), socketPath});
}

CallServerLink::CallServerLink(const QString& socketPath, bool serverStarted, int connectTimeoutMs,
                               QObject* parent)
    : QObject(parent),
      socketPath_(socketPath),
      serverStarted_(serverStarted),
      connectTimeoutMs_(connectTimeoutMs) {
  connect(&client_, &remote::RemoteClient::connected, this, [this] { connecting_ = false; });
  connect(&client_, &remote::RemoteClient::connectFailed, this, &CallServerLink::connectionFailed);
  connect(&client_, &remote::RemoteClient::disconnected, this, &CallServerLink::connectionLost);
}

CallServerLink::~CallServerLink() {
  // Going away closes the connection; that is no failure to report.
  client_.disconnect(this);
}

remote::RemoteLine* CallServerLink::createLine(int port) {
  ensureConnected();
  return client_.createLine(port);
}

void CallServerLink::ensureConnected() {
  if (connecting_ || client_.isConnected()) return;
  if (!serverStarted_) startServerProgram(socketPath_);
  serverStarted_ = true;
  connecting_ = true;
  client_.connectToServer(socketPath_, connectTimeoutMs_);
}

void CallServerLink::connectionFailed(const QString& error) {
  connecting_ = false;
  serverStarted_ = false;
  emit failed(QStringLiteral("Cannot connect to the call server (%1): %2").arg(socketPath_, error));
}

void CallServerLink::connectionLost() {
  connecting_ = false;
  serverStarted_ = false;
  emit failed(QStringLiteral("The connection to the call server was lost"));
}

}  // namespace linedeck
