#pragma once

#include <QByteArray>
#include <QString>

#include "RemoteInitTapi.h"
#include "RemoteLineSettings.h"

namespace remote {

// One message of the console-to-server channel, and its frame on the wire:
//   quint32 body length (big endian), then the body:
//   quint8 protocol version, quint8 message type, the type's fields.
// A frame whose length is out of bounds, whose version or type is unknown, or
// whose fields do not fill the body exactly is malformed.
class RemoteMessage {
 public:
  static constexpr quint8 kProtocolVersion = 1;
  static constexpr int kHeaderSize = 4;
  static constexpr quint32 kMaxBodySize = 64 * 1024;
  // Bytes one side keeps waiting for a peer that does not read before it
  // gives up on that peer: far more than a console's backlog after a pause.
  static constexpr qint64 kMaxUnreadBytes = 16 * 1024 * 1024;

  enum class Type : quint8 {
    // console -> server
    CreateLine = 1,
    Settings = 2,
    InitTapi = 3,
    Release = 4,
    // server -> console
    CellWrite = 5,
    Released = 6,
    CreateFailed = 7,
  };

  enum class FrameStatus { Complete, Incomplete, Malformed };

  RemoteMessage() = default;

  static RemoteMessage createLine(qint32 lineId, int port);
  static RemoteMessage settings(qint32 lineId, const RemoteLineSettings& values);
  static RemoteMessage initTapi(qint32 lineId, const RemoteInitTapi& arguments);
  static RemoteMessage release(qint32 lineId);
  static RemoteMessage cellWrite(qint32 lineId, int row, int column, const QString& text);
  static RemoteMessage released(qint32 lineId);
  static RemoteMessage createFailed(qint32 lineId, const QString& reason);

  Type type() const { return type_; }
  qint32 lineId() const { return lineId_; }
  int port() const { return number1_; }
  int row() const { return number1_; }
  int column() const { return number2_; }
  const QString& text() const { return text_; }
  const RemoteLineSettings& settingsValues() const { return settings_; }
  const RemoteInitTapi& initTapiArguments() const { return initTapi_; }

  // The message's whole frame, header included.
  QByteArray toFrame() const;

  // Takes the first frame off the front of buffer. Complete: the frame is
  // removed and decoded into message. Incomplete: more bytes are needed.
  // Malformed: error says why; the buffer is left as it was.
  static FrameStatus takeFrame(QByteArray& buffer, RemoteMessage& message, QString& error);

 private:
  RemoteMessage(Type type, qint32 lineId) : type_(type), lineId_(lineId) {}

  static bool decodeBody(const QByteArray& body, RemoteMessage& message, QString& error);

  Type type_ = Type::CreateLine;
  qint32 lineId_ = 0;
  qint32 number1_ = 0;  // port of CreateLine, row of CellWrite
  qint32 number2_ = 0;  // column of CellWrite
  QString text_;        // text of CellWrite, reason of CreateFailed
  RemoteLineSettings settings_;
  RemoteInitTapi initTapi_;
};

}  // namespace remote
