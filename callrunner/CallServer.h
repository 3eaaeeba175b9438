#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include "platform/remote/RemoteServer.h"

class clsTapi;

// The call server process: takes the consoles' requests from the local
// socket, keeps one line object per created line and sends each line's
// status-grid writes back to the console that created it. When the last
// console leaves it stops every line and then reports finished().
//
// One telephone line is served by one line object: a line object asked to
// start on a line that another line object of this server already holds
// (until that one has stopped) is refused and removed, whichever console
// asked for it.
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
  void initLine(remote::RemoteConnection* client, qint32 lineId,
                const remote::RemoteInitTapi& arguments);
  bool isHeld(const QString& addressName) const;
  void refuseSecondLine(remote::RemoteConnection* client, qint32 lineId,
                        const remote::RemoteInitTapi& arguments);
  void releaseLine(remote::RemoteConnection* client, qint32 lineId, bool answer);
  void stopEverything();
  void lineStopped();

  remote::RemoteServer server_;
  QHash<LineKey, clsTapi*> lines_;
  // The telephone line each line object was started on, kept until the
  // object has stopped: a line still stopping holds its telephone line.
  QHash<const clsTapi*, QString> heldAddresses_;
  // The same names, looked up by name: one line object per name is let in.
  QSet<QString> heldNames_;
  int stopping_ = 0;
  bool exiting_ = false;
};
