/*
 * Runs the server end of a local-socket protocol. listen() claims a path by taking a lock file
 * beside it, probing for a live server and replacing only a stale socket; then it accepts
 * connections. Each accepted socket from the same user becomes a RemoteConnection kept in
 * connections_. Its messages go through dispatch(), which handles line creation itself and turns
 * settings, init and release requests into signals, but only for a line open on that connection. A
 * connection's closed signal removes it and emits clientLeft, plus lastClientLeft for the last
 * one; close() drops all connections, stops listening and releases the lock.
 */
#include "RemoteServer.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "RemoteLogging.h"
#include "RemotePeerCredentials.h"

namespace remote {
namespace {

// How long listen() waits for a server at the path to answer.
constexpr int kProbeTimeoutMs = 1000;

// Uses lstat, so a symlink at the path counts as something other than a socket; a path that cannot
// be examined, such as a missing one, gives false and lets listen() go on.
bool isOtherThanSocket(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return !S_ISSOCK(info.st_mode);
}

}  // namespace

RemoteServer::RemoteServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  // Owner-only socket; Qt creates it under that mode before it appears.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &RemoteServer::acceptConnections);
}

RemoteServer::~RemoteServer() { close(); }

bool RemoteServer::listen(const QString& socketPath) {
  // Starts from a clean state, with no connections, no lock and no path, so a failed call leaves
  // the server not listening rather than half set up.
  close();
  error_.clear();
  if (socketPath.isEmpty()) {
    error_ = QStringLiteral("no socket path: there is no folder private to this user for it");
    return false;
  }
  // takeLock fills error_ itself when it fails.
  if (!takeLock(socketPath)) return false;
  if (serverAlreadyAnswers(socketPath)) {
    error_ = QStringLiteral("another server is already listening on %1").arg(socketPath);
    // Every failure after takeLock drops the lock, so a refused listen holds nothing and a later
    // call can retry the same path.
    lock_.reset();
    return false;
  }
  // Nobody answers and we hold the lock: a socket at the path is stale. Any
  // other file there is someone's data, never ours to remove.
  if (isOtherThanSocket(socketPath)) {
    error_ = QStringLiteral("%1 exists and is not a socket").arg(socketPath);
    lock_.reset();
    return false;
  }
  // Only a stale socket or nothing can be at the path here; removing it lets the bind succeed
  // instead of finding the address in use.
  QLocalServer::removeServer(socketPath);
  if (!server_->listen(socketPath)) {
    error_ = server_->errorString();
    lock_.reset();
    return false;
  }
  socketPath_ = socketPath;
  qCInfo(lcRemote).noquote() << "Listening on" << socketPath;
  return true;
}

// A lock file beside the socket closes the gap between checking for a live
// server and listening, in which two starting servers could both listen.
bool RemoteServer::takeLock(const QString& socketPath) {
  lock_ = std::make_unique<QLockFile>(socketPath + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // only a dead owner makes the lock stale, never its age
  // A wait of 0 makes tryLock return at once. LockFailedError means a live process holds the lock;
  // any other error means the lock file could not be made.
  if (lock_->tryLock(0)) return true;
  error_ = lock_->error() == QLockFile::LockFailedError
               ? QStringLiteral("another server is already listening on %1").arg(socketPath)
               : QStringLiteral("cannot create the lock file of %1").arg(socketPath);
  lock_.reset();
  return false;
}

bool RemoteServer::serverAlreadyAnswers(const QString& socketPath) const {
  // With no file at the path nothing can answer, so the connect attempt and its timeout are
  // skipped.
  if (!QFileInfo::exists(socketPath)) return false;
  QLocalSocket probe;
  probe.connectToServer(socketPath);
  const bool answers = probe.waitForConnected(kProbeTimeoutMs);
  probe.abort();
  return answers;
}

void RemoteServer::close() {
  // Each connection is detached from this server's slots before deletion, so its closed signal
  // cannot reach forgetConnection and emit clientLeft for a connection close() has already
  // dropped.
  for (RemoteConnection* client : std::as_const(connections_)) {
    client->disconnect(this);
    client->deleteLater();
  }
  connections_.clear();
  if (server_->isListening()) server_->close();
  lock_.reset();
  socketPath_.clear();
}

bool RemoteServer::isListening() const { return server_->isListening(); }

void RemoteServer::acceptConnections() {
  // nextPendingConnection returns null once the queue is empty, which ends the loop.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Checked on top of the owner-only socket mode; a refused socket never becomes a
    // RemoteConnection and is never counted in clientCount().
    if (!isPeerSameUser(*socket)) {
      qCWarning(lcRemote) << "Refusing a connection from another user";
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Parented to this server; forgetConnection or close() schedules its deletion.
    auto* client = new RemoteConnection(socket, this);
    connections_.append(client);
    connect(client, &RemoteConnection::messageReceived, this,
            [this, client](const RemoteMessage& message) { dispatch(client, message); });
    connect(client, &RemoteConnection::closed, this, [this, client] { forgetConnection(client); });
  }
}

void RemoteServer::dispatch(RemoteConnection* client, const RemoteMessage& message) {
  const qint32 id = message.lineId();
  if (message.type() == RemoteMessage::Type::CreateLine) {
    handleCreateLine(client, message);
    return;
  }
  // Only these three types, plus CreateLine handled above, are requests; any other type, such as
  // an answer, aborts that one connection and leaves the others running.
  const bool fromConsole = message.type() == RemoteMessage::Type::Settings ||
                           message.type() == RemoteMessage::Type::InitTapi ||
                           message.type() == RemoteMessage::Type::Release;
  if (!fromConsole) {
    client->abortWithError(
        QStringLiteral("message type %1 is not a request").arg(int(message.type())));
    return;
  }
  // The type is checked first, so a non-request is rejected even when it names an unknown line.
  if (!client->hasLine(id)) {
    qCWarning(lcRemote) << "Ignoring a request for line" << id << "which is not open";
    return;
  }
  switch (message.type()) {
    case RemoteMessage::Type::Settings:
      emit settingsReceived(client, id, message.settingsValues());
      break;
    case RemoteMessage::Type::InitTapi:
      emit initTapiRequested(client, id, message.initTapiArguments());
      break;
    default:  // Release
      // The line is removed before the signal, so a later clientLeft lists only lines the console
      // has not released.
      client->removeLine(id);
      emit releaseRequested(client, id);
      break;
  }
}

void RemoteServer::handleCreateLine(RemoteConnection* client, const RemoteMessage& message) {
  const qint32 id = message.lineId();
  // A duplicate id is refused back to that client with no signal, and the open line stays as it
  // was.
  if (client->hasLine(id)) {
    client->refuseCreate(id, QStringLiteral("line %1 already exists").arg(id));
    return;
  }
  client->addLine(id);
  emit lineCreated(client, id, message.port());
}

void RemoteServer::forgetConnection(RemoteConnection* client) {
  // Returns early for a connection no longer in the list, so the same connection is never reported
  // as gone twice.
  if (!connections_.removeOne(client)) return;
  emit clientLeft(client);
  client->deleteLater();
  // Checked after removal: while another console stays connected, only clientLeft fires.
  if (connections_.isEmpty()) emit lastClientLeft();
}

}  // namespace remote
