#include "ConsoleInstance.h"

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include "platform/remote/RemotePeerCredentials.h"

namespace linedeck {
namespace {

constexpr int kHeaderBytes = 4;
// A running console's socket accepts at once; only a refusal takes longer.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryIntervalMs = 100;

bool isOtherThanSocket(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return !S_ISSOCK(info.st_mode);
}

}  // namespace

const QString ConsoleInstance::kSocketName = QStringLiteral("vexaivrs-linedeck.socket");

QString ConsoleInstance::socketPathBeside(const QString& serverSocketPath) {
  if (serverSocketPath.isEmpty()) return QString();
  return QFileInfo(serverSocketPath).absolutePath() + QLatin1Char('/') + kSocketName;
}

ConsoleInstance::ConsoleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath) {}

ConsoleInstance::~ConsoleInstance() {
  // The socket goes before the lock: a console that takes the lock next
  // must find no socket of ours to remove, nor have its own removed.
  if (server_) server_->close();
  lock_.reset();
}

bool ConsoleInstance::isListening() const { return server_ && server_->isListening(); }

ConsoleInstance::Claim ConsoleInstance::claim(const QString& commandLine) {
  error_.clear();
  if (socketPath_.isEmpty()) {
    // Without a folder private to the user there is no safe place for the
    // socket: this console runs on its own, as the call server cannot run.
    error_ = QStringLiteral("no folder private to this user for the console's socket");
    return Claim::First;
  }
  const QDeadlineTimer deadline(kAnswerTimeoutMs);
  for (;;) {
    switch (handOver(commandLine)) {
      case HandOver::Taken:
        return Claim::HandedOver;
      case HandOver::NoAnswer:
        error_ = QStringLiteral("the running console (%1) did not take the command line")
                     .arg(socketPath_);
        return Claim::Failed;
      case HandOver::NobodyListens:
        break;
    }
    if (takeLock()) return listen() ? Claim::First : Claim::Failed;
    if (!error_.isEmpty()) return Claim::Failed;
    // The lock's owner is alive: a console that is starting and will listen
    // in a moment.
    if (deadline.hasExpired()) {
      error_ = QStringLiteral("another console is starting and does not answer on %1")
                   .arg(socketPath_);
      return Claim::Failed;
    }
    QThread::msleep(kRetryIntervalMs);
  }
}

ConsoleInstance::HandOver ConsoleInstance::handOver(const QString& commandLine) {
  if (!QFileInfo::exists(socketPath_)) return HandOver::NobodyListens;
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return HandOver::NobodyListens;
  if (!remote::isPeerSameUser(socket)) {
    socket.abort();
    return HandOver::NoAnswer;
  }
  const QByteArray body = commandLine.toUtf8();
  QByteArray frame(kHeaderBytes, '\0');
  qToBigEndian<quint32>(quint32(body.size()), frame.data());
  socket.write(frame + body);
  socket.flush();
  const QDeadlineTimer deadline(kAnswerTimeoutMs);
  while (socket.bytesAvailable() < 1) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
      return HandOver::NoAnswer;
  }
  return HandOver::Taken;
}

// The lock closes the gap between finding nobody listening and listening, in
// which two consoles starting together could both become the running one.
bool ConsoleInstance::takeLock() {
  lock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);  // only a dead owner makes the lock stale, never its age
  if (lock_->tryLock(0)) return true;
  if (lock_->error() != QLockFile::LockFailedError)
    error_ = QStringLiteral("cannot create the lock file of %1").arg(socketPath_);
  lock_.reset();
  return false;
}

bool ConsoleInstance::listen() {
  // Nobody answers and we hold the lock: a socket at the path was left by a
  // console that died. Any other file there is someone's data.
  if (isOtherThanSocket(socketPath_)) {
    error_ = QStringLiteral("%1 exists and is not a socket").arg(socketPath_);
    lock_.reset();
    return false;
  }
  QLocalServer::removeServer(socketPath_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &ConsoleInstance::acceptStarts);
  if (!server_->listen(socketPath_)) {
    error_ = server_->errorString();
    delete server_;
    server_ = nullptr;
    lock_.reset();
    return false;
  }
  return true;
}

void ConsoleInstance::acceptStarts() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!remote::isPeerSameUser(*socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readStart(socket); });
    // A start that never sends its whole command line is dropped.
    QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
    readStart(socket);
  }
}

void ConsoleInstance::readStart(QLocalSocket* socket) {
  if (socket->state() != QLocalSocket::ConnectedState) return;
  if (socket->bytesAvailable() < kHeaderBytes) return;
  const quint32 size = qFromBigEndian<quint32>(socket->peek(kHeaderBytes).constData());
  if (size > kMaxCommandLineBytes) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < qint64(kHeaderBytes + size)) return;
  socket->skip(kHeaderBytes);
  const QString commandLine = QString::fromUtf8(socket->read(size));
  socket->write("\1", 1);
  socket->flush();
  socket->disconnectFromServer();
  // Handled from the event loop, not inside the socket's signal: taking it
  // may restart the lines or open a window.
  QMetaObject::invokeMethod(
      this, [this, commandLine] { emit commandLineReceived(commandLine); }, Qt::QueuedConnection);
}

}  // namespace linedeck
