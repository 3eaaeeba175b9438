#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "RemoteInitTapi.h"
#include "RemoteLineSettings.h"

namespace remote {

class RemoteClient;
class RemoteMessage;

// The console's proxy of one line object of the call server. It passes on
// only the status-grid writes of its own row, and none once it is released:
// a late write of a stopping line never lands in a row that a new line has
// taken over.
class RemoteLine : public QObject {
  Q_OBJECT

 public:
  using ReleaseCallback = std::function<void(bool confirmed)>;
  static constexpr int kStatusColumns = 3;

  ~RemoteLine() override;

  int port() const { return port_; }
  qint32 lineId() const { return lineId_; }
  // The row given to InitTAPI; 0 before.
  int row() const { return row_; }
  bool isReleased() const { return released_; }

  // Sends the values when they differ from those last sent.
  void setSettings(const RemoteLineSettings& values);
  void InitTAPI(const QString& addressName, int rowNumber, const QString& appFolder,
                const QString& scriptPath = QString());
  // Asks the server to stop the line. done (and released()) follow when the
  // server says the line has stopped (confirmed), or when the connection is
  // lost first (not confirmed). Cell writes stop at once.
  void release(ReleaseCallback done = {});

 signals:
  void cellWritten(int row, int column, const QString& text);
  void released(bool confirmed);
  void createFailed(const QString& reason);

 private:
  friend class RemoteClient;

  RemoteLine(RemoteClient* client, qint32 lineId, int port);

  void handleMessage(const RemoteMessage& message);
  void handleCellWrite(int row, int column, const QString& text);
  void finishRelease(bool confirmed);

  RemoteClient* client_;
  qint32 lineId_;
  int port_;
  int row_ = 0;
  bool released_ = false;
  std::optional<bool> releaseOutcome_;  // set once the release has finished
  std::optional<RemoteLineSettings> sentSettings_;
  ReleaseCallback releaseDone_;
};

}  // namespace remote
