/*
 * Pulls the UDP payloads out of a classic pcap file read wholly into memory. udpPayloads checks
 * the file header and its byte order, then walks the records in order and hands each captured
 * frame to udpPayload, which strips the link, IPv4 and UDP headers. Frames that are not IPv4 UDP
 * on a known link type are skipped, but a record longer than the bytes left fails the whole read.
 */
#include "PcapReader.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 kMagic = 0xA1B2C3D4;
constexpr quint32 kMagicSwapped = 0xD4C3B2A1;
constexpr int kFileHeaderSize = 24;
constexpr int kRecordHeaderSize = 16;
constexpr quint32 kLinkEthernet = 1;
constexpr quint32 kLinkLinuxCooked = 113;

// The UDP payload of one captured frame (by the UDP length, so link-layer
// padding stays out), or a null array.
QByteArray udpPayload(const QByteArray& frame, quint32 linkType) {
  qsizetype ip = linkType == kLinkEthernet ? 14 : linkType == kLinkLinuxCooked ? 16 : -1;
  if (ip < 0 || frame.size() < ip + 20) return {};
  const auto* bytes = reinterpret_cast<const uchar*>(frame.constData());
  if ((bytes[ip] >> 4) != 4 || bytes[ip + 9] != 17) return {};  // IPv4, UDP
  // The low nibble counts 32-bit words, so an option-free Ethernet frame puts UDP at 14 + 20 = 34
  // and the payload at 42.
  const qsizetype udp = ip + (bytes[ip] & 0x0F) * 4;
  if (frame.size() < udp + 8) return {};
  const qsizetype length = qFromBigEndian<quint16>(bytes + udp + 4);
  if (length < 8 || frame.size() < udp + length) return {};
  return frame.mid(udp + 8, length - 8);
}

}  // namespace

QVector<QByteArray> PcapReader::udpPayloads(const QString& path, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return QVector<QByteArray>();
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open ") + path);
  const QByteArray data = file.readAll();
  if (data.size() < kFileHeaderSize) return fail(QStringLiteral("no pcap header"));
  const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
  const quint32 magic = qFromLittleEndian<quint32>(bytes);
  if (magic != kMagic && magic != kMagicSwapped) return fail(QStringLiteral("not a pcap file"));
  const bool little = magic == kMagic;
  auto read32 = [&](qsizetype at) {
    return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
  };
  const quint32 linkType = read32(20);

  QVector<QByteArray> payloads;
  qsizetype at = kFileHeaderSize;
  while (at + kRecordHeaderSize <= data.size()) {
    const quint32 captured = read32(at + 8);
    at += kRecordHeaderSize;
    // Compared with the bytes left rather than by adding to at, so a huge captured length cannot
    // overflow. A tail shorter than a record header just ends the loop.
    if (captured > data.size() - at) return fail(QStringLiteral("truncated record"));
    const QByteArray frame = data.mid(at, captured);
    at += captured;
    const QByteArray payload = udpPayload(frame, linkType);
    if (!payload.isNull()) payloads.push_back(payload);
  }
  return payloads;
}
