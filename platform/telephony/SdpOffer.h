#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace telephony {

// What a caller's SDP offer asks for, reduced to what an answer needs: where
// its RTP goes, the G.711 codec chosen from its list (its order of
// preference) and its telephone-event payload type.
struct SdpOffer {
  QHostAddress peerAddress;
  quint16 peerPort = 0;
  int payloadType = -1;       // 0 PCMU or 8 PCMA
  int telephoneEventPt = -1;  // -1: the caller sends no telephone events
  QString problem;            // why the offer cannot be answered; empty when it can
  bool malformed = false;     // the SDP could not even be read

  bool acceptable() const { return problem.isEmpty(); }

  // Parses an offer; a garbage, audio-less or codec-less offer comes back
  // with a problem and never throws or crashes.
  static SdpOffer parse(const QByteArray& sdp);

  // The answer to this offer: one audio stream from localAddress:localPort
  // with the chosen codec and, when offered, the caller's telephone-event type.
  QByteArray answer(const QHostAddress& localAddress, quint16 localPort, quint64 sessionId) const;
};

}  // namespace telephony
