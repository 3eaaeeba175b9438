#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

struct nua_handle_s;
struct sip_s;

namespace telephony {

class AudioPlayout;
class MediaSession;
class SessionTimer;
class TelephonyAddress;
struct SdpOffer;

// One call on a line: an incoming one, created by the line when an INVITE
// arrives, or one the line places (TelephonyAddress::createCall). Owned by
// the line; it is deleted (later) after it reported Idle, so keep no pointer
// to it past that state. All signals arrive on the main thread.
class TelephonyCall : public QObject {
  Q_OBJECT

 public:
  // The call states, numbered as the engine knows them. InProgress: a call
  // the line places is on its way to the callee. Hold: the far end has put
  // the call on hold (its offer takes no audio from us); Connected follows
  // when it resumes.
  enum class State {
    Idle = 0,
    InProgress = 1,
    Connected = 2,
    Disconnected = 3,
    Offering = 4,
    Hold = 5
  };
  Q_ENUM(State)

  ~TelephonyCall() override;

  State state() const { return state_; }
  // The line always owns the calls it offers (never a monitor).
  // The user part of the caller's identity (From); empty optional when the
  // caller sent none.
  std::optional<QString> callerId() const { return callerId_; }

  // Sends 200 OK with the SDP answer; media starts at the caller's ACK, and
  // the call then reports Connected. False (and *error) when the call is not
  // ringing or no RTP port of the line is free (the caller then gets 503).
  bool answer(QString* error = nullptr);
  // Places a call made by TelephonyAddress::createCall: opens its media and
  // sends the INVITE, reporting InProgress; Connected follows when the
  // callee answers, or Disconnected (with the callee's status) when it
  // refuses. False (and *error) when the call was placed before or no RTP
  // port is free.
  bool connectCall(QString* error = nullptr);
  // Ends the call: BYE when answered, a final error response while ringing.
  // Disconnected follows; after a BYE without waiting for its answer (the
  // line takes its next call meanwhile), with cause 200, or the status
  // that made the far end count as gone.
  void hangUp();
  // Transfers the caller with REFER; transferFinished reports the outcome.
  // False (and *error) when the call is not connected, a transfer is under
  // way, or the extension is not a plain SIP user or sip: address.
  bool blindTransfer(const QString& extension, QString* error = nullptr);
  // Turns on digit events (digitReceived) for this call.
  void detectDigits();

  // The call's media session: null until answered. It is the call's audio
  // output (AudioPlayout) and its recording tap (startRecording,
  // recordedAudio). Lives as long as the call object.
  MediaSession* mediaSession() const { return media_.get(); }
  AudioPlayout* playout() const;

  // How long a transfer may wait for its outcome before it counts as failed.
  void setTransferTimeout(int milliseconds) { transferTimeoutMs_ = milliseconds; }

 signals:
  // cause: the SIP status that ended the call (for example 200 for a BYE,
  // 487 for a caller's CANCEL, the code we answered while ringing); 0 otherwise.
  void stateChanged(telephony::TelephonyCall::State state, int cause);
  void digitReceived(QChar digit);
  // A blind transfer's outcome: success only on a final 2xx from the target;
  // sipCode and reason name the failure (408 when no outcome came in time).
  void transferFinished(bool succeeded, int sipCode, const QString& reason);
  // An RTP packet of the call was dropped (malformed, or from another
  // address); reported at most once a second, with the count since.
  void mediaRejected(const QString& reason);
  // The call can no longer be carried: its far end went without ending it
  // (its media address has refused our audio for some seconds, and it did
  // not answer an OPTIONS sent in the call then). The call stays up until
  // the line ends it with hangUp().
  void connectionLost(const QString& reason);

 private:
  void timerEvent(QTimerEvent* event) override;
  friend class TelephonyAddress;
  TelephonyCall(TelephonyAddress* line, nua_handle_s* handle, const SdpOffer& offer,
                std::optional<QString> callerId);
  // A call the line places to target (a SIP address).
  TelephonyCall(TelephonyAddress* line, const QString& target);

  // Operations driven by the line's SIP events (one file each).
  void offer();
  void ring();
  void onReinvite(const QByteArray& sdp);
  // Offer/answer both ways (TelephonyCall.cpp): the far end's SDP applied
  // to the media, an offer in a re-INVITE or the answer to ours; false (and
  // *problem) when it cannot be used, the media then staying as it was.
  bool applyPeerSdp(const QByteArray& sdp, bool isAnswer, QString* problem);
  void onAck(const sip_s* sip);
  // Session refresh (CallSessionRefresh.cpp).
  void noteSessionRequest(const sip_s* sip);
  void noteSessionResponse(const sip_s* sip);
  void armRefresh();
  void sendRefresh();
  void onRefreshResponse(int status, const QString& phrase, const sip_s* sip);
  void onCallState(int sofiaCallState, int status, const QString& phrase);
  void onReferResponse(int status, const QString& phrase);
  // The peer's own REFER: refused (403), the call goes on (CallRefer.cpp).
  void onRefer();
  // A far end whose media address refuses our audio is asked with an
  // in-dialog OPTIONS whether it is still there; a final answer of its own
  // (other than 408 or 481) says it is, anything else that it is gone and
  // the connection is lost (CallProbe.cpp).
  void probePeer(const QString& reason);
  void onProbeAnswer(int status, const QString& phrase, const sip_s* sip);
  void onProbeTimeout();
  void endProbe(bool peerAlive, int status, const QString& outcome);
  static constexpr int kProbeTimeoutMs = 5000;
  // A transfer target may ring a while before it answers and the outcome comes.
  static constexpr int kTransferTimeoutMs = 60000;
  void onNotify(const sip_s* sip);
  void onInviteResponse(int status, const QString& phrase, const sip_s* sip);
  bool openMedia(QString* error);
  void onShutdown();

  void startMedia();
  // Connected, or held by the far end: the call is up either way, and keeps
  // its digits, media and transfer while held.
  bool isUp() const { return state_ == State::Connected || state_ == State::Hold; }
  // Not yet answered: an incoming call ringing, or a placed one on its way.
  bool isUnanswered() const { return state_ == State::Offering || state_ == State::InProgress; }
  void followHold();
  void finish(int cause);
  void setState(State state, int cause = 0);
  void endTransfer(bool succeeded, int sipCode, const QString& reason);
  QString logName() const;

  TelephonyAddress* line_;
  nua_handle_s* handle_;
  // The SDP the call's media follows (behind a pointer, so the SDP reader
  // stays private to the library).
  std::unique_ptr<SdpOffer> offer_;
  std::optional<QString> callerId_;
  State state_ = State::Idle;
  bool answered_ = false;
  bool hangingUp_ = false;
  bool byeSent_ = false;  // our BYE ends the call (CallHangup.cpp)
  bool digitsOn_ = false;
  int endCause_ = 0;
  QByteArray localSdp_;
  quint64 sdpSessionId_ = 0;
  quint64 sdpVersion_ = 0;
  std::unique_ptr<MediaSession> media_;
  // The call's timers (see timerEvent).
  QBasicTimer ringTimer_;
  QBasicTimer transferTimer_;
  int transferTimeoutMs_ = kTransferTimeoutMs;
  bool transferring_ = false;
  QString transferDomain_;  // host of a plain extension's Refer-To address
  QString target_;          // where a call we place goes; empty for incoming calls
  bool dialogReady_ = false;
  QBasicTimer probeTimer_;  // bounds the wait for the peer's answer to our OPTIONS
  QString probeReason_;    // why the peer is probed; empty when no probe is out
  bool peerLost_ = false;  // connectionLost was reported
  int lostCause_ = 0;      // then: the status the far end's probe ended with
  // Our 200 to a re-INVITE without SDP carried our offer: its ACK answers.
  bool offerInOurAnswer_ = false;
  std::unique_ptr<SessionTimer> sessionTimer_;
  QBasicTimer refreshTimer_;
  QElapsedTimer sinceRefresh_;
  bool refreshing_ = false;      // our refresh re-INVITE awaits its answer
  bool refreshRetried_ = false;  // a refresh refused with 491 was sent again
};

}  // namespace telephony
