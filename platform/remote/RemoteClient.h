#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "RemoteMessage.h"
#include "RemoteSocketPath.h"

class QLocalSocket;

namespace remote {

class RemoteConnection;
class RemoteLine;

// The console's end: connects to the call server (retrying while the server
// process starts), creates the line proxies and routes the server's messages
// to them. Requests made before the connection stands are queued and sent,
// in order, once it does.
class RemoteClient : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDefaultConnectTimeoutMs = 10000;
  static constexpr int kRetryIntervalMs = 100;

  explicit RemoteClient(QObject* parent = nullptr);
  ~RemoteClient() override;

  // Starts connecting; gives up after timeoutMs with connectFailed().
  void connectToServer(const QString& socketPath = remoteDefaultSocketPath(),
                       int timeoutMs = kDefaultConnectTimeoutMs);
  void disconnectFromServer();
  bool isConnected() const;

  // A new line for the port. The proxy is the client's child; deleting it
  // releases the line when that was not done before.
  RemoteLine* createLine(int port);

 signals:
  void connected();
  void connectFailed(const QString& error);
  // The connection ended; every open line has been told (released(false)).
  void disconnected();

 private:
  friend class RemoteLine;

  void send(const RemoteMessage& message);
  void forgetLine(qint32 lineId) { lines_.remove(lineId); }

  void tryConnect();
  void attemptFailed();
  void adoptSocket();
  void dispatch(const RemoteMessage& message);
  void connectionLost();

  QString socketPath_;
  QDeadlineTimer deadline_;
  QTimer retryTimer_;
  QLocalSocket* pendingSocket_ = nullptr;
  RemoteConnection* connection_ = nullptr;
  QList<RemoteMessage> queued_;
  QHash<qint32, QPointer<RemoteLine>> lines_;
  qint32 lastLineId_ = 0;
};

}  // namespace remote
