#include "RemoteMessage.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace remote {
namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

void writeFields(QDataStream& out, const RemoteMessage& message) {
  out << message.lineId();
  switch (message.type()) {
    case RemoteMessage::Type::CreateLine:
      out << qint32(message.port());
      break;
    case RemoteMessage::Type::Settings: {
      const RemoteLineSettings& s = message.settingsValues();
      out << qint32(s.Rings) << qint32(s.Rate) << qint32(s.Volume) << qint32(s.Voice);
      break;
    }
    case RemoteMessage::Type::InitTapi: {
      const RemoteInitTapi& a = message.initTapiArguments();
      out << a.addressName << qint32(a.rowNumber) << a.appFolder << a.scriptPath;
      break;
    }
    case RemoteMessage::Type::CellWrite:
      out << qint32(message.row()) << qint32(message.column()) << message.text();
      break;
    case RemoteMessage::Type::CreateFailed:
      out << message.text();
      break;
    case RemoteMessage::Type::Release:
    case RemoteMessage::Type::Released:
      break;
  }
}

bool isKnownType(quint8 type) {
  return type >= quint8(RemoteMessage::Type::CreateLine) &&
         type <= quint8(RemoteMessage::Type::CreateFailed);
}

}  // namespace

RemoteMessage RemoteMessage::createLine(qint32 lineId, int port) {
  RemoteMessage m(Type::CreateLine, lineId);
  m.number1_ = port;
  return m;
}

RemoteMessage RemoteMessage::settings(qint32 lineId, const RemoteLineSettings& values) {
  RemoteMessage m(Type::Settings, lineId);
  m.settings_ = values;
  return m;
}

RemoteMessage RemoteMessage::initTapi(qint32 lineId, const RemoteInitTapi& arguments) {
  RemoteMessage m(Type::InitTapi, lineId);
  m.initTapi_ = arguments;
  return m;
}

RemoteMessage RemoteMessage::release(qint32 lineId) { return RemoteMessage(Type::Release, lineId); }

RemoteMessage RemoteMessage::cellWrite(qint32 lineId, int row, int column, const QString& text) {
  RemoteMessage m(Type::CellWrite, lineId);
  m.number1_ = row;
  m.number2_ = column;
  m.text_ = text;
  return m;
}

RemoteMessage RemoteMessage::released(qint32 lineId) {
  return RemoteMessage(Type::Released, lineId);
}

RemoteMessage RemoteMessage::createFailed(qint32 lineId, const QString& reason) {
  RemoteMessage m(Type::CreateFailed, lineId);
  m.text_ = reason;
  return m;
}

QByteArray RemoteMessage::toFrame() const {
  QByteArray body;
  {
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kProtocolVersion << quint8(type_);
    writeFields(out, *this);
  }
  QByteArray frame(kHeaderSize, '\0');
  qToBigEndian<quint32>(quint32(body.size()), frame.data());
  return frame + body;
}

RemoteMessage::FrameStatus RemoteMessage::takeFrame(QByteArray& buffer, RemoteMessage& message,
                                                    QString& error) {
  if (buffer.size() < kHeaderSize) return FrameStatus::Incomplete;
  const quint32 bodySize = qFromBigEndian<quint32>(buffer.constData());
  if (bodySize < 2 || bodySize > kMaxBodySize) {
    error = QStringLiteral("frame length %1 out of bounds").arg(bodySize);
    return FrameStatus::Malformed;
  }
  if (quint32(buffer.size() - kHeaderSize) < bodySize) return FrameStatus::Incomplete;
  if (!decodeBody(buffer.mid(kHeaderSize, bodySize), message, error)) {
    return FrameStatus::Malformed;
  }
  buffer.remove(0, kHeaderSize + bodySize);
  return FrameStatus::Complete;
}

bool RemoteMessage::decodeBody(const QByteArray& body, RemoteMessage& message, QString& error) {
  const quint8 version = quint8(body.at(0));
  const quint8 type = quint8(body.at(1));
  if (version != kProtocolVersion) {
    error = QStringLiteral("protocol version %1 not supported").arg(version);
    return false;
  }
  if (!isKnownType(type)) {
    error = QStringLiteral("unknown message type %1").arg(type);
    return false;
  }
  QDataStream in(body.sliced(2));
  in.setVersion(kStreamVersion);
  RemoteMessage m(Type(type), 0);
  qint32 a = 0, b = 0, c = 0, d = 0;
  in >> m.lineId_;
  switch (m.type_) {
    case Type::CreateLine:
      in >> m.number1_;
      break;
    case Type::Settings:
      in >> a >> b >> c >> d;
      m.settings_ = RemoteLineSettings{a, b, c, d};
      break;
    case Type::InitTapi:
      in >> m.initTapi_.addressName >> a >> m.initTapi_.appFolder >> m.initTapi_.scriptPath;
      m.initTapi_.rowNumber = a;
      break;
    case Type::CellWrite:
      in >> m.number1_ >> m.number2_ >> m.text_;
      break;
    case Type::CreateFailed:
      in >> m.text_;
      break;
    case Type::Release:
    case Type::Released:
      break;
  }
  if (in.status() != QDataStream::Ok) {
    error = QStringLiteral("message type %1 truncated").arg(type);
    return false;
  }
  if (!in.atEnd()) {
    error = QStringLiteral("message type %1 has trailing bytes").arg(type);
    return false;
  }
  message = m;
  return true;
}

}  // namespace remote
