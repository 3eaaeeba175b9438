#include "SdpOffer.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <optional>

namespace telephony {

// The offer is read here rather than by sofia's SDP parser: that parser
// loops without end, allocating, on some malformed media lines (a blank
// before a '/', an odd byte in the transport, a tab after it, a line led
// by a blank), so one INVITE could take the whole server down. This reader
// takes only what an answer needs and refuses anything it cannot read.

namespace {

const int kPcmu = 0;
const int kPcma = 8;
// The telephone-event payload type of the calls we place.
const int kOwnTelephoneEventPt = 101;

bool isTokenChar(char c) {
  static const char kPunctuation[] = "!#$%&'*+-.^_`{|}~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(kPunctuation, c) != nullptr);
}

bool isToken(const QByteArray& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A decimal number of at most nine digits, or nothing.
std::optional<int> numberOf(const QByteArray& text) {
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return text.toInt();
}

// Fields separated by single or repeated blanks.
QList<QByteArray> fieldsOf(const QByteArray& value) {
  QList<QByteArray> fields = value.split(' ');
  fields.removeAll(QByteArray());
  return fields;
}

struct RtpMap {
  int payloadType = -1;
  QByteArray encoding;
  int rate = 0;
};

// "a=sendonly" and its kind, or nothing for other attributes.
std::optional<SdpOffer::Direction> directionOf(const QByteArray& attribute) {
  if (attribute == "sendrecv") return SdpOffer::Direction::SendRecv;
  if (attribute == "sendonly") return SdpOffer::Direction::SendOnly;
  if (attribute == "recvonly") return SdpOffer::Direction::RecvOnly;
  if (attribute == "inactive") return SdpOffer::Direction::Inactive;
  return std::nullopt;
}

struct Media {
  QByteArray type;
  int port = 0;
  QByteArray proto;
  QList<int> formats;  // payload types, in the caller's order
  QByteArray connection;
  QList<RtpMap> rtpMaps;
  std::optional<SdpOffer::Direction> direction;
};

struct Description {
  QByteArray connection;  // session level
  std::optional<SdpOffer::Direction> direction;
  QList<Media> media;
};

// "IN IP4 192.0.2.1" or "IN IP6 ::1", perhaps with "/ttl": the address.
QByteArray connectionAddress(const QByteArray& value) {
  const QList<QByteArray> fields = fieldsOf(value);
  if (fields.size() != 3 || fields[0] != "IN" || (fields[1] != "IP4" && fields[1] != "IP6"))
    return {};
  return fields[2].split('/').first();
}

// "<media> <port>[/<count>] <proto> <fmt> ..."; false when the line breaks
// that shape. Formats that are not numbers (non-RTP media) are skipped.
bool readMediaLine(const QByteArray& value, Media* media) {
  const QList<QByteArray> fields = fieldsOf(value);
  if (fields.size() < 3 || !isToken(fields[0])) return false;
  const QList<QByteArray> port = fields[1].split('/');
  const std::optional<int> portNumber = numberOf(port[0]);
  if (!portNumber || port.size() > 2 || (port.size() == 2 && !numberOf(port[1]))) return false;
  const QList<QByteArray> proto = fields[2].split('/');
  if (!std::all_of(proto.begin(), proto.end(), isToken)) return false;
  media->type = fields[0];
  media->port = *portNumber;
  media->proto = fields[2];
  for (qsizetype i = 3; i < fields.size(); ++i) {
    if (!isToken(fields[i])) return false;
    if (const std::optional<int> format = numberOf(fields[i]); format && *format <= 127)
      media->formats.append(*format);
  }
  return true;
}

// "rtpmap:<pt> <encoding>/<rate>[/<channels>]"; anything else is ignored.
void readAttribute(const QByteArray& value, Media* media) {
  if (!value.startsWith("rtpmap:")) return;
  const QList<QByteArray> fields = fieldsOf(value.mid(7));
  if (fields.size() != 2) return;
  const QList<QByteArray> parts = fields[1].split('/');
  const std::optional<int> payloadType = numberOf(fields[0]);
  const std::optional<int> rate = numberOf(parts.value(1));
  if (!payloadType || !rate || parts.size() > 3) return;
  media->rtpMaps.append({*payloadType, parts[0], *rate});
}

// Splits the text into "x=value" lines; nullopt (and *why) when it is not a
// session description at all.
std::optional<Description> readDescription(const QByteArray& sdp, QString* why) {
  Description description;
  QByteArray text = sdp;
  text.replace("\r\n", "\n");
  bool first = true;
  for (const QByteArray& line : text.split('\n')) {
    if (line.isEmpty()) continue;
    if (line.size() < 2 || line[1] != '=' || line[0] < 'a' || line[0] > 'z') {
      *why = QStringLiteral("a line is not of the form x=value");
      return std::nullopt;
    }
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
        *why = QStringLiteral("control character in a line");
        return std::nullopt;
      }
    }
    const char kind = line[0];
    const QByteArray value = line.mid(2);
    if (first && (kind != 'v' || value != "0")) {
      *why = QStringLiteral("it does not start with v=0");
      return std::nullopt;
    }
    first = false;
    if (kind == 'm') {
      Media media;
      if (!readMediaLine(value, &media)) {
        *why = QStringLiteral("malformed \"m=\" line");
        return std::nullopt;
      }
      description.media.append(media);
    } else if (kind == 'c') {
      const QByteArray address = connectionAddress(value);
      if (description.media.isEmpty())
        description.connection = address;
      else
        description.media.last().connection = address;
    } else if (kind == 'a' && directionOf(value)) {
      // A media line's own direction wins over the session's.
      auto& direction =
          description.media.isEmpty() ? description.direction : description.media.last().direction;
      direction = directionOf(value);
    } else if (kind == 'a' && !description.media.isEmpty()) {
      readAttribute(value, &description.media.last());
    }
  }
  if (first) {
    *why = QStringLiteral("no lines");
    return std::nullopt;
  }
  return description;
}

// What a payload type stands for: its rtpmap, else the static G.711 types.
RtpMap mappingOf(const Media& media, int payloadType) {
  for (const RtpMap& map : media.rtpMaps) {
    if (map.payloadType == payloadType) return map;
  }
  if (payloadType == kPcmu) return {kPcmu, "PCMU", 8000};
  if (payloadType == kPcma) return {kPcma, "PCMA", 8000};
  return {payloadType, {}, 0};
}

bool isEncoding(const RtpMap& map, const char* name) {
  return qstricmp(map.encoding.constData(), name) == 0 && map.rate == 8000;
}

// Picks the first G.711 type in the caller's order, and its telephone events.
void chooseFormats(const Media& media, SdpOffer* offer) {
  for (const int format : media.formats) {
    const RtpMap map = mappingOf(media, format);
    if (offer->payloadType < 0 && (isEncoding(map, "PCMU") || isEncoding(map, "PCMA")))
      offer->payloadType = isEncoding(map, "PCMU") ? kPcmu : kPcma;
    if (offer->telephoneEventPt < 0 && isEncoding(map, "telephone-event"))
      offer->telephoneEventPt = format;
  }
}

// A broadcast or multicast address reaches many hosts: an offer naming one
// would have us flood a network segment with the call's audio. Only the
// limited broadcast is recognised; a subnet's broadcast address cannot be
// told from a host's. An IPv4 address written as IPv6 is judged as IPv4.
bool isGroupAddress(const QHostAddress& address) {
  bool mapped = false;
  const quint32 ipv4 = address.toIPv4Address(&mapped);
  const QHostAddress judged = mapped ? QHostAddress(ipv4) : address;
  return judged.isMulticast() || judged.isBroadcast();
}

}  // namespace

SdpOffer SdpOffer::parse(const QByteArray& sdp) {
  SdpOffer offer;
  if (sdp.trimmed().isEmpty()) {
    offer.problem = QStringLiteral("the INVITE carries no SDP offer");
    return offer;
  }
  QString why;
  const std::optional<Description> description = readDescription(sdp, &why);
  if (!description) {
    offer.problem = QStringLiteral("unreadable SDP (%1)").arg(why);
    offer.malformed = true;
    return offer;
  }
  const auto audio =
      std::find_if(description->media.begin(), description->media.end(), [](const Media& m) {
        return m.type == "audio" && m.port != 0 &&
               m.proto.compare("RTP/AVP", Qt::CaseInsensitive) == 0;
      });
  if (audio == description->media.end()) {
    offer.problem = QStringLiteral("the SDP offers no RTP audio stream");
    return offer;
  }
  chooseFormats(*audio, &offer);
  offer.direction = audio->direction.value_or(description->direction.value_or(Direction::SendRecv));
  const QByteArray connection =
      audio->connection.isEmpty() ? description->connection : audio->connection;
  if (offer.payloadType < 0)
    offer.problem = QStringLiteral("the SDP offers neither PCMU nor PCMA");
  else if (connection.isEmpty() || !offer.peerAddress.setAddress(QString::fromLatin1(connection)))
    offer.problem = QStringLiteral("the SDP has no usable connection address");
  else if (isGroupAddress(offer.peerAddress))
    offer.problem =
        QStringLiteral("the SDP sends our audio to the broadcast or multicast address %1")
            .arg(offer.peerAddress.toString());
  else if (audio->port > 65535)
    offer.problem = QStringLiteral("the SDP audio port is out of range");
  else
    offer.peerPort = quint16(audio->port);
  if (!offer.acceptable()) {
    offer.payloadType = -1;
    offer.telephoneEventPt = -1;
  }
  return offer;
}

// The answer mirrors the offer: what the caller only sends we only receive.
// An offer whose address is 0.0.0.0 wants nothing sent to it.
QByteArray SdpOffer::answerDirection() const {
  const bool sendsToUs = direction == Direction::SendRecv || direction == Direction::SendOnly;
  const bool takesFromUs = !holdsUs();
  if (sendsToUs && takesFromUs) return "a=sendrecv";
  if (sendsToUs) return "a=recvonly";
  if (takesFromUs) return "a=sendonly";
  return "a=inactive";
}

bool SdpOffer::holdsUs() const {
  return direction == Direction::SendOnly || direction == Direction::Inactive ||
         peerAddress == QHostAddress::AnyIPv4 || peerAddress == QHostAddress::AnyIPv6;
}

QByteArray SdpOffer::ownOffer(const QHostAddress& localAddress, quint16 localPort,
                              quint64 sessionId) {
  // Written as the answer to an offer of exactly what we offer.
  SdpOffer ours;
  ours.payloadType = kPcmu;
  ours.telephoneEventPt = kOwnTelephoneEventPt;
  ours.direction = Direction::SendRecv;
  ours.peerAddress = localAddress;
  return ours.answer(localAddress, localPort, sessionId);
}

QByteArray SdpOffer::answer(const QHostAddress& localAddress, quint16 localPort, quint64 sessionId,
                            std::optional<quint64> version) const {
  const QByteArray ipVersion =
      localAddress.protocol() == QAbstractSocket::IPv6Protocol ? "IP6" : "IP4";
  const QByteArray address = localAddress.toString().toLatin1();
  const QByteArray id = QByteArray::number(sessionId);
  const QByteArray versionText = QByteArray::number(version.value_or(sessionId));
  QByteArray formats = QByteArray::number(payloadType);
  if (telephoneEventPt >= 0) formats += ' ' + QByteArray::number(telephoneEventPt);

  QByteArray sdp = "v=0\r\no=- " + id + ' ' + versionText + " IN " + ipVersion + ' ' + address +
                   "\r\ns=-\r\nc=IN " + ipVersion + ' ' + address + "\r\nt=0 0\r\nm=audio " +
                   QByteArray::number(localPort) + " RTP/AVP " + formats + "\r\n";
  sdp += payloadType == kPcmu ? "a=rtpmap:0 PCMU/8000\r\n" : "a=rtpmap:8 PCMA/8000\r\n";
  if (telephoneEventPt >= 0) {
    const QByteArray te = QByteArray::number(telephoneEventPt);
    sdp += "a=rtpmap:" + te + " telephone-event/8000\r\na=fmtp:" + te + " 0-15\r\n";
  }
  sdp += "a=ptime:20\r\n" + answerDirection() + "\r\n";
  return sdp;
}

}  // namespace telephony
