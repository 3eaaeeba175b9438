#include "RemoteClient.h"

#include <QLocalSocket>

#include "RemoteConnection.h"
#include "RemoteLine.h"
#include "RemoteLogging.h"
#include "RemotePeerCredentials.h"

namespace remote {

RemoteClient::RemoteClient(QObject* parent) : QObject(parent) {
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, &RemoteClient::tryConnect);
}

RemoteClient::~RemoteClient() {
  // The proxies are deleted after this body, as children; they must not
  // reach back into a client that is half gone.
  for (RemoteLine* line : findChildren<RemoteLine*>(Qt::FindDirectChildrenOnly)) {
    line->client_ = nullptr;
  }
  if (connection_) connection_->disconnect(this);
}

void RemoteClient::connectToServer(const QString& socketPath, int timeoutMs) {
  if (connection_ || pendingSocket_ || retryTimer_.isActive()) disconnectFromServer();
  socketPath_ = socketPath;
  deadline_ = QDeadlineTimer(timeoutMs);
  tryConnect();
}

void RemoteClient::disconnectFromServer() {
  retryTimer_.stop();
  if (pendingSocket_) {
    pendingSocket_->disconnect(this);
    pendingSocket_->abort();
    pendingSocket_->deleteLater();
    pendingSocket_ = nullptr;
  }
  if (connection_) connection_->close();
}

bool RemoteClient::isConnected() const { return connection_ && connection_->isOpen(); }

RemoteLine* RemoteClient::createLine(int port) {
  auto* line = new RemoteLine(this, ++lastLineId_, port);
  line->setParent(this);
  lines_.insert(line->lineId(), line);
  send(RemoteMessage::createLine(line->lineId(), port));
  return line;
}

void RemoteClient::send(const RemoteMessage& message) {
  if (isConnected()) {
    connection_->send(message);
  } else {
    queued_.append(message);
  }
}

void RemoteClient::tryConnect() {
  pendingSocket_ = new QLocalSocket(this);
  connect(pendingSocket_, &QLocalSocket::connected, this, &RemoteClient::adoptSocket);
  connect(pendingSocket_, &QLocalSocket::errorOccurred, this, &RemoteClient::attemptFailed);
  pendingSocket_->connectToServer(socketPath_);
}

void RemoteClient::attemptFailed() {
  if (!pendingSocket_) return;
  const QString error = pendingSocket_->errorString();
  pendingSocket_->disconnect(this);
  pendingSocket_->deleteLater();
  pendingSocket_ = nullptr;
  if (!deadline_.hasExpired()) {
    retryTimer_.start(kRetryIntervalMs);
    return;
  }
  qCWarning(lcRemote).noquote() << "Cannot connect to" << socketPath_ << ":" << error;
  connectionLost();
  emit connectFailed(error);
}

void RemoteClient::adoptSocket() {
  QLocalSocket* socket = pendingSocket_;
  pendingSocket_ = nullptr;
  socket->disconnect(this);
  if (!isPeerSameUser(*socket)) {
    qCWarning(lcRemote).noquote() << "The server at" << socketPath_ << "runs as another user";
    socket->abort();
    socket->deleteLater();
    connectionLost();
    emit connectFailed(QStringLiteral("the server runs as another user"));
    return;
  }
  connection_ = new RemoteConnection(socket, this);
  connect(connection_, &RemoteConnection::messageReceived, this, &RemoteClient::dispatch);
  connect(connection_, &RemoteConnection::closed, this, &RemoteClient::connectionLost);
  for (const RemoteMessage& message : std::as_const(queued_)) connection_->send(message);
  queued_.clear();
  emit connected();
}

void RemoteClient::dispatch(const RemoteMessage& message) {
  switch (message.type()) {
    case RemoteMessage::Type::CellWrite:
    case RemoteMessage::Type::Released:
    case RemoteMessage::Type::CreateFailed:
      break;
    default:
      connection_->abortWithError(
          QStringLiteral("message type %1 is not an answer").arg(int(message.type())));
      return;
  }
  // Messages of a line whose proxy is gone are late and harmless.
  if (RemoteLine* line = lines_.value(message.lineId())) line->handleMessage(message);
}

void RemoteClient::connectionLost() {
  const bool wasConnected = connection_ != nullptr;
  if (connection_) {
    connection_->disconnect(this);
    connection_->deleteLater();
    connection_ = nullptr;
  }
  queued_.clear();
  // The server stops the lines of a console that left; tell every proxy.
  const auto lines = lines_;
  lines_.clear();
  for (const QPointer<RemoteLine>& line : lines) {
    if (line) line->finishRelease(false);
  }
  if (wasConnected) emit disconnected();
}

}  // namespace remote
