#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "platform/remote/RemoteServer.h"

class clsTapi;

// The call server process: takes the consoles' requests from the local
// socket, keeps one line object per created line and sends each line's
// status-grid writes back to the console that created it. When the last
// console leaves it stops every line and then reports finished().
class CallServer : public QObject {
  Q_OBJECT

 public:
  explicit CallServer(QObject* parent = nullptr);
  ~CallServer() override;

  bool listen(const QString& socketPath);
  QString errorString() const { return server_.errorString(); }

 signals:
  void finished();

 private:
  struct LineKey {
    remote::RemoteConnection* client;
    qint32 lineId;
    friend bool operator==(const LineKey&, const LineKey&) = default;
    friend size_t qHash(const LineKey& key, size_t seed = 0) {
      return qHashMulti(seed, key.client, key.lineId);
    }
  };

  void createLine(remote::RemoteConnection* client, qint32 lineId);
  void releaseLine(remote::RemoteConnection* client, qint32 lineId, bool answer);
  void stopEverything();
  void lineStopped();

  remote::RemoteServer server_;
  QHash<LineKey, clsTapi*> lines_;
  int stopping_ = 0;
  bool exiting_ = false;
};
