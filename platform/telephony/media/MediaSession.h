#pragma once

#include <QByteArray>
#include <QChar>
#include <QHostAddress>
#include <QString>
#include <memory>

#include "platform/telephony/AudioPlayout.h"

namespace telephony {

class MediaStream;

// One call's RTP stream: a UDP socket on an even port, a steady 20 ms send
// clock towards the peer (silence when nothing plays), the caller's digits
// (telephone events or tones in the audio) and a recording tap.
//
// Create and use it on one thread (the owner's, normally the main thread).
// The sending, receiving and decoding run on one of the process's media
// threads (MediaEngine), the same one for the session's whole life unless
// that thread fails; their results come back to the owner's thread as
// queued signals.
class MediaSession : public AudioPlayout {
  Q_OBJECT

 public:
  enum class Codec { Pcmu = 0, Pcma = 8 };

  // Binds an even UDP port from [portMin, portMax] on localAddress.
  // Returns nullptr and sets *error (when given) when no port is free.
  static std::unique_ptr<MediaSession> open(const QHostAddress& localAddress, quint16 portMin,
                                            quint16 portMax, QString* error);
  ~MediaSession() override;

  quint16 localPort() const;

  // Our answer to the peer is going out: from now on its packets (from its
  // address, any port) are kept and taken when start() follows, since it may
  // send before its ACK reaches us. Before this call, and from other
  // addresses, packets are refused. Nothing is sent until start().
  void expect(const QHostAddress& peer, quint16 peerPort);
  // Starts the steady 20 ms clock towards the peer (silence when nothing
  // plays). RTP is taken only from the peer's address (any port).
  // telephoneEventPt < 0: the peer sends no telephone events, digits are
  // detected in the audio. Calling it again while running switches the peer,
  // codec and event payload type and keeps the stream's numbering.
  void start(const QHostAddress& peer, quint16 peerPort, Codec codec, int telephoneEventPt);
  // Off while the peer holds the call: the clock and playout go on (prompts
  // keep their timing) and the peer's packets are taken, but none is sent.
  void setSending(bool on);

  // Stops the clock; idempotent. The item playing gets itemFinished(id,
  // false); queued items are dropped without a signal, and an item enqueued
  // after stop() gets itemFinished(id, false) at once (it can never play).
  void stop();

  // Recording tap: from start to stop, the caller's audio as 8 kHz mu-law on
  // the clock, 160 bytes per 20 ms tick, silence (0xFF) where packets are
  // missing; A-law payload is converted.
  // stopRecording() emits the audio still waiting before it returns; no
  // recordedAudio follows it.
  void startRecording();
  void stopRecording();

  // AudioPlayout. itemStarted/itemFinished arrive queued, in order, also
  // those caused by purge() and stop().
  ItemId enqueue(QVector<qint16> samples) override;
  void purge() override;

 signals:
  void digitReceived(QChar digit);       // '0'-'9', '*', '#', 'A'-'D'
  void recordedAudio(QByteArray muLaw);  // the tap's output, in order
  void packetRejected(QString reason);   // malformed or foreign packets; rate-limited
  // The peer's address has refused the stream for a while (ICMP): the far
  // end may be gone without saying so (or the refusals are forged). Again
  // after each further while of refusals; the stream goes on.
  void peerGone(QString reason);

 private:
  explicit MediaSession(std::shared_ptr<MediaStream> stream);
  // Emits what the media thread left for this thread.
  void deliverPending();

  std::shared_ptr<MediaStream> stream_;
};

}  // namespace telephony
