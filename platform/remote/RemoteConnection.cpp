#include "RemoteConnection.h"

#include <QLocalSocket>
#include <QPointer>

#include "RemoteLogging.h"

namespace remote {

RemoteConnection::RemoteConnection(QLocalSocket* socket, QObject* parent)
    : QObject(parent), socket_(socket) {
  socket_->setParent(this);
  connect(socket_, &QLocalSocket::readyRead, this, &RemoteConnection::readFrames);
  connect(socket_, &QLocalSocket::disconnected, this, [this] {
    if (closedSignalled_) return;
    closedSignalled_ = true;
    emit closed();
  });
  // Bytes may already be waiting when the socket was handed over.
  if (socket_->bytesAvailable() > 0) {
    QMetaObject::invokeMethod(this, &RemoteConnection::readFrames, Qt::QueuedConnection);
  }
}

RemoteConnection::~RemoteConnection() {
  // The owner is going away; nobody listens for closed() any more.
  closedSignalled_ = true;
}

bool RemoteConnection::isOpen() const { return socket_->state() == QLocalSocket::ConnectedState; }

void RemoteConnection::send(const RemoteMessage& message) {
  if (!isOpen()) return;
  const QByteArray frame = message.toFrame();
  // The other side would drop the connection over it; drop only the message.
  if (quint32(frame.size() - RemoteMessage::kHeaderSize) > RemoteMessage::kMaxBodySize) {
    qCWarning(lcRemote) << "Not sending message type" << int(message.type()) << "of" << frame.size()
                        << "bytes";
    return;
  }
  if (givingUp_) return;
  // A peer that stops reading would make this side buffer without end. The
  // connection is dropped from the event loop, not from inside the sender's
  // own call, which the drop's consequences (lines stopping) would re-enter.
  if (socket_->bytesToWrite() + frame.size() > RemoteMessage::kMaxUnreadBytes) {
    givingUp_ = true;
    const QString why =
        QStringLiteral("the other side has left %1 bytes unread").arg(socket_->bytesToWrite());
    QMetaObject::invokeMethod(
        this, [this, why] { abortWithError(why); }, Qt::QueuedConnection);
    return;
  }
  socket_->write(frame);
}

void RemoteConnection::abortWithError(const QString& why) {
  qCWarning(lcRemote).noquote() << "Dropping connection:" << why;
  buffer_.clear();
  socket_->abort();
}

void RemoteConnection::close() { socket_->disconnectFromServer(); }

void RemoteConnection::writeCell(qint32 lineId, int row, int column, const QString& text) {
  send(RemoteMessage::cellWrite(lineId, row, column, text));
}

void RemoteConnection::answerRelease(qint32 lineId) { send(RemoteMessage::released(lineId)); }

void RemoteConnection::refuseCreate(qint32 lineId, const QString& reason) {
  send(RemoteMessage::createFailed(lineId, reason));
}

void RemoteConnection::readFrames() {
  buffer_.append(socket_->readAll());
  // A receiver may drop the connection while handling a message.
  const QPointer<RemoteConnection> alive(this);
  while (alive && isOpen()) {
    RemoteMessage message;
    QString error;
    switch (RemoteMessage::takeFrame(buffer_, message, error)) {
      case RemoteMessage::FrameStatus::Incomplete:
        return;
      case RemoteMessage::FrameStatus::Malformed:
        abortWithError(error);
        return;
      case RemoteMessage::FrameStatus::Complete:
        emit messageReceived(message);
        break;
    }
  }
}

}  // namespace remote
