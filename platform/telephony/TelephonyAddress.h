#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "LineConfig.h"
#include "TelephonyCall.h"

struct nua_s;
struct nua_handle_s;
struct sip_s;

namespace telephony {

class SofiaRoot;
class RecentDialogs;
class InviteFloodGate;

// One configured SIP line, as the engine sees a telephony address: its name,
// the media it supports, and, once started, its calls. A started line
// listens on its SIP address and port (UDP) and, when it has a registrar,
// keeps a registration there. It carries one call at a time; a second INVITE
// is refused with 486 Busy Here.
class TelephonyAddress : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMediaTypeAudio = LineConfig::kMediaTypeAudio;

  explicit TelephonyAddress(const LineSettings& settings, QObject* parent = nullptr);
  ~TelephonyAddress() override;

  QString name() const { return settings_.name; }
  const LineSettings& settings() const { return settings_; }
  // Every SIP line carries audio.
  bool supportsMediaType(int mediaType) const { return mediaType == kMediaTypeAudio; }

  // Binds the line's SIP port and starts registering when it has a
  // registrar. False (and *error) when the port cannot be bound.
  bool start(QString* error = nullptr);
  // Unregisters, ends a call in progress (BYE) and frees the port; stopped()
  // follows. A call in progress reports Disconnected and Idle first.
  void stop();
  bool isStarted() const { return nua_ != nullptr && !stopping_; }
  TelephonyCall* currentCall() const { return call_; }

  // A call to `number` that the line places: a plain user part at the line's
  // registrar, or a sip: address (checked as transfer targets are). The
  // line owns it; connectCall() sends the INVITE. Null (and *error) when the
  // line is not started, has a call, or the number is not one.
  TelephonyCall* createCall(const QString& number, QString* error = nullptr);

  // How many INVITEs the server's lines together refuse within 32 s (the
  // time the stack keeps each refusal) before a flood's further INVITEs are
  // refused without keeping anything, however many lines it is spread
  // over. Tests lower it.
  static constexpr int kRefusalLimit = 1000;
  static void setRefusalLimit(int limit);

 signals:
  // A new call was offered to the line (the line owns it).
  void callNotification(telephony::TelephonyCall* call);
  // One ring of the offered call: the INVITE is the first, then one per
  // ring interval while the call is still offering.
  void ringing();
  // Registration outcome at the registrar (only for lines with a registrar),
  // each reported once; a stop reports its unregistration (not registered,
  // with the registrar's answer).
  void registrationChanged(bool registered, int sipCode, const QString& reason);
  // The line has freed its port after stop().
  void stopped();

 private:
  friend class TelephonyCall;
  struct Callback;  // sofia's event callback, forwarding to dispatch()
  void dispatch(int event, int status, const QString& phrase, nua_handle_s* handle,
                TelephonyCall* call, sip_s const* sip, const void* tags);
  void timerEvent(QTimerEvent* event) override;  // the registration's retry
  void releaseUnusedHandle(nua_handle_s* handle);

  // Listening (AddressListen.cpp).
  QByteArray bindUrl() const;
  // Registration (AddressRegister.cpp).
  void startRegistration();
  void sendRegister();
  QString registrarHost() const;
  void onRegisterResponse(int status, const QString& phrase, sip_s const* sip);
  void onUnregisterResponse(int status, const QString& phrase, sip_s const* sip);
  // Answers a digest challenge once; true when it did.
  bool answerChallenge(int status, sip_s const* sip);
  // True when an unregistration was sent; the stack is shut down after it.
  bool unregisterAtStop();
  static constexpr int kUnregisterWaitMs = 2000;
  // Reports an outcome, once: the stack's own unregistration after a
  // refusal repeats the refusal.
  void reportRegistration(bool registered, int status, const QString& phrase);
  // The methods the line takes outside a call, and within one. A REFER is
  // never taken outside a call: accepting one would subscribe its sender to
  // NOTIFYs sent to whatever Contact it names. Within a call the line sends
  // REFER (a transfer) and refuses the peer's. Nothing of the line reads a
  // MESSAGE outside a call, so the stack refuses it (405) rather than
  // telling its sender that it arrived.
  static constexpr const char* kMethodsOutsideCalls =
      "INVITE, ACK, BYE, CANCEL, OPTIONS, PRACK, SUBSCRIBE, NOTIFY, UPDATE";
  static constexpr const char* kMethodsInCalls =
      "INVITE, ACK, BYE, CANCEL, OPTIONS, PRACK, MESSAGE, SUBSCRIBE, NOTIFY, REFER, UPDATE";
  // The requests in a call that the stack hands to us unanswered: a REFER
  // from the peer (the stack would accept it and send NOTIFYs). Outside
  // calls REFER is not allowed at all, so the stack refuses it (405) before
  // any handling that would NOTIFY the REFER's Contact.
  static constexpr const char* kMethodsWeAnswer = "REFER";
  // How long a finished transaction is kept to absorb retransmissions (SIP's
  // T4, the lifetime of a message in the network; 5 s by default). The stack
  // keeps the whole parsed request and response meanwhile, some 20 kB a call
  // for the INVITE after its ACK and for our BYE after its answer, so at 100
  // new calls a second the default holds some 500 finished calls' messages.
  // A retransmission later than this finds no transaction and is dropped
  // (a stray response or ACK), which is what absorbing it would have done.
  static constexpr unsigned kMessageLifetimeMs = 1000;
  // Incoming INVITEs (AddressInvite.cpp).
  void onInvite(nua_handle_s* handle, TelephonyCall* existing, sip_s const* sip);
  // Calls the line places (AddressDial.cpp).
  nua_handle_s* newCallHandle(TelephonyCall* call, const QString& target);
  void refuse(nua_handle_s* handle, int status, const char* phrase, const QString& why);
  // Late copies of a call's INVITE, and a flood's refusals (AddressInvite.cpp).
  void answerCopy(nua_handle_s* handle, sip_s const* sip, bool callIsLive);
  bool parkRefusal(nua_handle_s* handle);
  void forgetParkedInvite(nua_handle_s* handle);  // the stack ended it
  void noteUnansweredCall();  // an incoming call of ours ended unanswered
  void answerParkedInvites();                     // before the stack shuts down
  // Shutdown (TelephonyAddress.cpp).
  void onShutdown();
  void shutDownStack();
  void destroyStack();

  // Calls ended with our BYE, until its transaction ends: their handles and
  // the names their end is logged with (AddressEndedCalls.cpp).
  void keepEndedCall(nua_handle_s* handle, const QString& logName);
  void onEndedCallState(nua_handle_s* handle, int callState, int status, const QString& phrase);
  bool isEndedCall(nua_handle_s* handle) const { return endedCalls_.contains(handle); }
  void forgetEndedCall(nua_handle_s* handle) { endedCalls_.remove(handle); }

  // Where the line's RTP is bound and announced in SDP.
  QHostAddress mediaAddress() const;
  void callEnded(TelephonyCall* call);
  // Tells the shared root whether this line needs its SIP timers on time.
  void updateBusy();

  LineSettings settings_;
  std::shared_ptr<SofiaRoot> root_;
  nua_s* nua_ = nullptr;
  nua_handle_s* registration_ = nullptr;
  int authenticationTries_ = 0;
  bool registered_ = false;   // the registrar's last answer granted it
  int reportedFailure_ = 0;   // the refusal reported since our last REGISTER
  // After the registrar failed or could not be reached. A basic timer, as
  // every line has one and most never use it: a QTimer and its connection
  // would cost each line half a kilobyte.
  QBasicTimer registrationRetry_;
  bool stopping_ = false;
  bool shutdownSent_ = false;
  bool shutDown_ = false;
  bool destroying_ = false;
  bool registering_ = false;  // a REGISTER of ours awaits its final answer
  bool busy_ = false;
  QPointer<TelephonyCall> call_;
  QHash<nua_handle_s*, QString> endedCalls_;
  std::shared_ptr<RecentDialogs> recentDialogs_;  // made at the first INVITE
  // The server's, shared by every line; held from the line's first refusal.
  std::shared_ptr<InviteFloodGate> floodGate_;
};

}  // namespace telephony
