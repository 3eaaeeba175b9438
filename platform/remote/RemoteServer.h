#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "RemoteConnection.h"
#include "RemoteInitTapi.h"
#include "RemoteLineSettings.h"
#include "RemoteSocketPath.h"

class QLocalServer;
class QLockFile;

namespace remote {

// The call server's end: listens on the user's socket, keeps one
// RemoteConnection per console and turns their requests into signals. The
// call server answers through the connection passed with each signal.
//
// Requests for a line the console has not created (or has released) are
// dropped with a log line; a second create of a line still open is refused.
class RemoteServer : public QObject {
  Q_OBJECT

 public:
  explicit RemoteServer(QObject* parent = nullptr);
  ~RemoteServer() override;

  // Listens on socketPath, owner-only. Refuses (false, errorString()) when
  // another server holds the path, so a running server is never taken over.
  bool listen(const QString& socketPath = remoteDefaultSocketPath());
  void close();
  bool isListening() const;
  QString errorString() const { return error_; }
  QString socketPath() const { return socketPath_; }
  int clientCount() const { return int(connections_.size()); }

 signals:
  void lineCreated(remote::RemoteConnection* client, qint32 lineId, int port);
  void settingsReceived(remote::RemoteConnection* client, qint32 lineId,
                        const remote::RemoteLineSettings& values);
  void initTapiRequested(remote::RemoteConnection* client, qint32 lineId,
                         const remote::RemoteInitTapi& arguments);
  // Stop the line, then call client->answerRelease(lineId).
  void releaseRequested(remote::RemoteConnection* client, qint32 lineId);
  // A console went away; the lines still in client->lineIds() should stop.
  // The connection is deleted after this returns to the event loop.
  void clientLeft(remote::RemoteConnection* client);
  // The last console went away.
  void lastClientLeft();

 private:
  bool takeLock(const QString& socketPath);
  bool serverAlreadyAnswers(const QString& socketPath) const;
  void acceptConnections();
  void dispatch(RemoteConnection* client, const RemoteMessage& message);
  void handleCreateLine(RemoteConnection* client, const RemoteMessage& message);
  void forgetConnection(RemoteConnection* client);

  QLocalServer* server_;
  std::unique_ptr<QLockFile> lock_;
  QList<RemoteConnection*> connections_;
  QString socketPath_;
  QString error_;
};

}  // namespace remote
