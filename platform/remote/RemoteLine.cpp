#include "RemoteLine.h"

#include "RemoteClient.h"
#include "RemoteLogging.h"
#include "RemoteMessage.h"

namespace remote {

RemoteLine::RemoteLine(RemoteClient* client, qint32 lineId, int port)
    : client_(client), lineId_(lineId), port_(port) {}

RemoteLine::~RemoteLine() {
  if (!client_) return;
  // Whoever drops the proxy drops the line, as releasing the object would.
  if (!released_) client_->send(RemoteMessage::release(lineId_));
  client_->forgetLine(lineId_);
}

void RemoteLine::setSettings(const RemoteLineSettings& values) {
  if (released_ || !client_ || sentSettings_ == values) return;
  sentSettings_ = values;
  client_->send(RemoteMessage::settings(lineId_, values));
}

void RemoteLine::InitTAPI(const QString& addressName, int rowNumber, const QString& appFolder,
                          const QString& scriptPath) {
  if (released_ || !client_) return;
  row_ = rowNumber;
  client_->send(RemoteMessage::initTapi(
      lineId_, RemoteInitTapi{addressName, rowNumber, appFolder, scriptPath}));
}

void RemoteLine::release(ReleaseCallback done) {
  if (released_) {
    // Already on its way (or done): the new caller still hears the outcome.
    if (done) {
      if (releaseOutcome_) {
        done(*releaseOutcome_);
      } else {
        auto previous = std::move(releaseDone_);
        releaseDone_ = [previous, done](bool confirmed) {
          if (previous) previous(confirmed);
          done(confirmed);
        };
      }
    }
    return;
  }
  released_ = true;
  releaseDone_ = std::move(done);
  if (client_) client_->send(RemoteMessage::release(lineId_));
}

void RemoteLine::handleMessage(const RemoteMessage& message) {
  switch (message.type()) {
    case RemoteMessage::Type::CellWrite:
      handleCellWrite(message.row(), message.column(), message.text());
      break;
    case RemoteMessage::Type::Released:
      if (released_) {
        if (client_) client_->forgetLine(lineId_);
        finishRelease(true);
      }
      break;
    case RemoteMessage::Type::CreateFailed:
      qCWarning(lcRemote).noquote() << "Line for port" << port_ << "not created:" << message.text();
      emit createFailed(message.text());
      break;
    default:
      break;
  }
}

void RemoteLine::handleCellWrite(int row, int column, const QString& text) {
  if (released_) return;
  if (row != row_ || column < 0 || column >= kStatusColumns) {
    qCWarning(lcRemote) << "Dropping a write to cell" << row << column << "from the line of row"
                        << row_;
    return;
  }
  emit cellWritten(row, column, text);
}

void RemoteLine::finishRelease(bool confirmed) {
  released_ = true;
  if (releaseOutcome_) return;
  releaseOutcome_ = confirmed;
  auto done = std::move(releaseDone_);
  releaseDone_ = nullptr;
  if (done) done(confirmed);
  emit released(confirmed);
}

}  // namespace remote
