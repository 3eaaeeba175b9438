#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include "RemoteMessage.h"

class QLocalSocket;

namespace remote {

// One end of the channel: reads frames from a connected local socket and
// writes messages to it. A malformed frame or a message the other side may
// not send drops the connection with a log line.
//
// On the server side a connection is one console; the server keeps there
// which lines that console has open, and the call server answers through
// writeCell, answerRelease and refuseCreate.
class RemoteConnection : public QObject {
  Q_OBJECT

 public:
  // Takes ownership of a connected socket.
  explicit RemoteConnection(QLocalSocket* socket, QObject* parent = nullptr);
  ~RemoteConnection() override;

  bool isOpen() const;
  void send(const RemoteMessage& message);

  // Drops the connection; why is logged.
  void abortWithError(const QString& why);
  void close();

  // Server side: a status-grid cell of a line's row.
  void writeCell(qint32 lineId, int row, int column, const QString& text);
  // Server side: the line has stopped; the console may reuse its port.
  void answerRelease(qint32 lineId);
  // Server side: the line could not be created.
  void refuseCreate(qint32 lineId, const QString& reason);

  // The lines this console created and has not released.
  QList<qint32> lineIds() const { return openLines_.values(); }
  bool hasLine(qint32 lineId) const { return openLines_.contains(lineId); }
  void addLine(qint32 lineId) { openLines_.insert(lineId); }
  void removeLine(qint32 lineId) { openLines_.remove(lineId); }

 signals:
  void messageReceived(const remote::RemoteMessage& message);
  // The connection is gone (either side closed it, or it was dropped).
  void closed();

 private:
  void readFrames();

  QLocalSocket* socket_;
  QByteArray buffer_;
  QSet<qint32> openLines_;
  bool closedSignalled_ = false;
  bool givingUp_ = false;  // the peer stopped reading; the drop is on its way
};

}  // namespace remote
