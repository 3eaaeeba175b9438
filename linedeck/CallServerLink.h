#pragma once

#include <QObject>
#include <QString>

#include "platform/remote/RemoteClient.h"

namespace remote {
class RemoteLine;
}

namespace linedeck {

// The console's connection to the call server. Creating a line connects
// first when needed, and starts the server program when it was never started
// or the connection to it was lost, as creating a line object starts its
// server.
class CallServerLink : public QObject {
  Q_OBJECT

 public:
  static const QString kServerProgram;
  // Environment variable that names another socket path.
  static const char kSocketVariable[];

  // The path in VEXAIVRS_SOCKET when set, otherwise the user's default path.
  static QString configuredSocketPath();
  // Starts the call server program from the application folder, listening
  // on the socket path, without waiting; its process id, or 0.
  static qint64 startServerProgram(const QString& socketPath);

  // serverStarted: the start routine has already started the server program.
  // connectTimeoutMs: how long to keep trying while the server starts.
  explicit CallServerLink(const QString& socketPath = configuredSocketPath(),
                          bool serverStarted = false,
                          int connectTimeoutMs = remote::RemoteClient::kDefaultConnectTimeoutMs,
                          QObject* parent = nullptr);
  ~CallServerLink() override;

  QString socketPath() const { return socketPath_; }
  bool isConnected() const { return client_.isConnected(); }

  // The server the start routine started for this link (its process id).
  void adoptStartedServer(qint64 processId) { startedServer_ = processId; }

  // A new line object of the server for the port (owned by the link).
  remote::RemoteLine* createLine(int port);

  // Starts the server program anew and connects to it: connected() or
  // failed() follow. Fails at once when the program cannot be started.
  void startServerAgain();
  // Stops trying to connect; the server started for it is kept, and the
  // next line connects to it.
  void abandonConnecting();

 signals:
  // The connection stands.
  void connected();
  // The server could not be reached (nor its program started).
  void failed(const QString& error);
  // The connection to the server was lost.
  void lost(const QString& error);

 private:
  void ensureConnected();
  void connectionFailed(const QString& error);
  void connectionLost();
  void stopUnreachedServer();

  remote::RemoteClient client_;
  QString socketPath_;
  bool serverStarted_;
  int connectTimeoutMs_;
  bool connecting_ = false;
  // The server process this link started, and whether it was ever reached:
  // a server no console ever connected to waits for one forever.
  qint64 startedServer_ = 0;
  bool everConnected_ = false;
};

}  // namespace linedeck
