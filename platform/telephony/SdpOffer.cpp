#include "SdpOffer.h"

#include <sofia-sip/sdp.h>
#include <sofia-sip/su_alloc.h>

#include <algorithm>
#include <cstring>

namespace telephony {

namespace {

const int kPcmu = 0;
const int kPcma = 8;

struct Home {
  Home() { su_home_init(&home); }
  ~Home() { su_home_deinit(&home); }
  su_home_t home;
};

bool isEncoding(const sdp_rtpmap_t* map, const char* name) {
  return map->rm_encoding && qstricmp(map->rm_encoding, name) == 0 && map->rm_rate == 8000;
}

// Picks the first G.711 type in the caller's order, and its telephone events.
// (For RTP the parser keeps the m= line's payload types, in order, as rtpmaps.)
void chooseFormats(const sdp_media_t* media, SdpOffer* offer) {
  for (const sdp_rtpmap_t* map = media->m_rtpmaps; map; map = map->rm_next) {
    if (offer->payloadType < 0 && (isEncoding(map, "PCMU") || isEncoding(map, "PCMA")))
      offer->payloadType = isEncoding(map, "PCMU") ? kPcmu : kPcma;
    if (offer->telephoneEventPt < 0 && isEncoding(map, "telephone-event"))
      offer->telephoneEventPt = int(map->rm_pt);
  }
}

bool isTokenChar(char c) {
  static const char kPunctuation[] = "!#$%&'*+-.^_`{|}~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(kPunctuation, c) != nullptr);
}

bool isToken(const QByteArray& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

bool isNumber(const QByteArray& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<media> <port>[/<count>] <proto> <fmt> ...": blanks between the fields,
// the proto tokens joined by '/', everything else a token.
bool isWellFormedMediaLine(const QByteArray& fieldsText) {
  const auto allowed = [](char c) { return isTokenChar(c) || c == '/' || c == ' '; };
  if (!std::all_of(fieldsText.begin(), fieldsText.end(), allowed)) return false;
  QList<QByteArray> fields = fieldsText.split(' ');
  fields.removeAll(QByteArray());
  if (fields.size() < 3) return false;
  const QList<QByteArray> port = fields[1].split('/');
  if (!isToken(fields[0]) || port.size() > 2 || !std::all_of(port.begin(), port.end(), isNumber))
    return false;
  const QList<QByteArray> proto = fields[2].split('/');
  if (!std::all_of(proto.begin(), proto.end(), isToken)) return false;
  return std::all_of(fields.begin() + 3, fields.end(), isToken);
}

// The shapes that sofia's SDP parser cannot take: it loops without end,
// allocating, on some media lines that break the grammar (a transport with
// a character outside the token set, like "RT\xd0/AVP", a blank before a
// '/', like "RTP /AVP", or a tab). Such text is refused before it is parsed:
// control characters anywhere, and "m=" lines that do not follow the
// grammar.
QString unparseableShape(const QByteArray& sdp) {
  for (const char c : sdp) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\r' && c != '\n' && c != '\t') || byte == 0x7f)
      return QStringLiteral("control character 0x%1").arg(int(byte), 2, 16, QLatin1Char('0'));
  }
  // A bare CR ends a line for the parser as well.
  for (const QByteArray& line : QByteArray(sdp).replace('\r', '\n').split('\n')) {
    if (line.startsWith("m=") && !isWellFormedMediaLine(line.mid(2)))
      return QStringLiteral("malformed \"m=\" line");
  }
  return {};
}

const sdp_connection_t* connectionOf(const sdp_session_t* session, const sdp_media_t* media) {
  return media->m_connections ? media->m_connections : session->sdp_connection;
}

}  // namespace

SdpOffer SdpOffer::parse(const QByteArray& sdp) {
  SdpOffer offer;
  if (sdp.trimmed().isEmpty()) {
    offer.problem = QStringLiteral("the INVITE carries no SDP offer");
    return offer;
  }
  if (const QString shape = unparseableShape(sdp); !shape.isEmpty()) {
    offer.problem = QStringLiteral("unreadable SDP (%1)").arg(shape);
    offer.malformed = true;
    return offer;
  }
  Home home;
  sdp_parser_t* parser = sdp_parse(&home.home, sdp.constData(), sdp.size(), 0);
  const sdp_session_t* session = sdp_session(parser);
  if (!session) {
    offer.problem =
        QStringLiteral("unreadable SDP (%1)").arg(QString::fromUtf8(sdp_parsing_error(parser)));
    offer.malformed = true;
    sdp_parser_free(parser);
    return offer;
  }
  const sdp_media_t* audio = nullptr;
  for (const sdp_media_t* media = session->sdp_media; media && !audio; media = media->m_next)
    if (media->m_type == sdp_media_audio && media->m_port != 0 && media->m_proto == sdp_proto_rtp)
      audio = media;
  if (!audio) {
    offer.problem = QStringLiteral("the SDP offers no RTP audio stream");
  } else {
    chooseFormats(audio, &offer);
    const sdp_connection_t* connection = connectionOf(session, audio);
    if (offer.payloadType < 0)
      offer.problem = QStringLiteral("the SDP offers neither PCMU nor PCMA");
    else if (!connection || !connection->c_address ||
             offer.peerAddress.setAddress(QString::fromUtf8(connection->c_address)) == false)
      offer.problem = QStringLiteral("the SDP has no usable connection address");
    else if (audio->m_port > 65535)
      offer.problem = QStringLiteral("the SDP audio port is out of range");
    else
      offer.peerPort = quint16(audio->m_port);
  }
  sdp_parser_free(parser);
  if (!offer.acceptable()) {
    offer.payloadType = -1;
    offer.telephoneEventPt = -1;
  }
  return offer;
}

QByteArray SdpOffer::answer(const QHostAddress& localAddress, quint16 localPort,
                            quint64 sessionId) const {
  const QByteArray ipVersion =
      localAddress.protocol() == QAbstractSocket::IPv6Protocol ? "IP6" : "IP4";
  const QByteArray address = localAddress.toString().toLatin1();
  const QByteArray id = QByteArray::number(sessionId);
  QByteArray formats = QByteArray::number(payloadType);
  if (telephoneEventPt >= 0) formats += ' ' + QByteArray::number(telephoneEventPt);

  QByteArray sdp = "v=0\r\no=- " + id + ' ' + id + " IN " + ipVersion + ' ' + address +
                   "\r\ns=-\r\nc=IN " + ipVersion + ' ' + address + "\r\nt=0 0\r\nm=audio " +
                   QByteArray::number(localPort) + " RTP/AVP " + formats + "\r\n";
  sdp += payloadType == kPcmu ? "a=rtpmap:0 PCMU/8000\r\n" : "a=rtpmap:8 PCMA/8000\r\n";
  if (telephoneEventPt >= 0) {
    const QByteArray te = QByteArray::number(telephoneEventPt);
    sdp += "a=rtpmap:" + te + " telephone-event/8000\r\na=fmtp:" + te + " 0-15\r\n";
  }
  sdp += "a=ptime:20\r\na=sendrecv\r\n";
  return sdp;
}

}  // namespace telephony
