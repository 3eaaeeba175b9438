#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace telephony {

// What a caller's SDP offer asks for, reduced to what an answer needs: where
// its RTP goes, the G.711 codec chosen from its list (its order of
// preference) and its telephone-event payload type.
struct SdpOffer {
  // Which way the caller wants audio to flow, as its offer says (a=sendrecv,
  // sendonly, recvonly, inactive).
  enum class Direction { SendRecv, SendOnly, RecvOnly, Inactive };

  QHostAddress peerAddress;
  quint16 peerPort = 0;
  int payloadType = -1;       // 0 PCMU or 8 PCMA
  int telephoneEventPt = -1;  // -1: the caller sends no telephone events
  QString problem;            // why the offer cannot be answered; empty when it can
  bool malformed = false;     // the SDP could not even be read
  Direction direction = Direction::SendRecv;

  bool acceptable() const { return problem.isEmpty(); }
  // The caller takes no audio from us: it holds the call (sendonly,
  // inactive, or the connection address 0.0.0.0 of older peers).
  bool holdsUs() const;

  // Parses an offer; a garbage, audio-less or codec-less offer, or one that
  // sends our audio to a broadcast or multicast address, comes back with a
  // problem and never throws or crashes.
  static SdpOffer parse(const QByteArray& sdp);

  // The offer of a call we place: G.711 mu-law and telephone events, sent
  // and received, from localAddress:localPort.
  static QByteArray ownOffer(const QHostAddress& localAddress, quint16 localPort,
                             quint64 sessionId);

  // The answer to this offer: one audio stream from localAddress:localPort
  // with the chosen codec and, when offered, the caller's telephone-event
  // type, in the direction that mirrors the offer's. The origin line carries
  // the session id and version (the session id when none is given).
  QByteArray answer(const QHostAddress& localAddress, quint16 localPort, quint64 sessionId,
                    std::optional<quint64> version = std::nullopt) const;

 private:
  QByteArray answerDirection() const;
};

}  // namespace telephony
