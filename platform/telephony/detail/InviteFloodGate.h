#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>

struct nua_handle_s;

namespace telephony {

// Bounds what a flood of INVITEs costs a line. Each INVITE the line refuses
// is kept by the stack until its ACK or 32 s, some 10 kB each, so a caller
// that never acknowledges can grow the process without end. The stack
// itself refuses a new INVITE statelessly (503, nothing kept) while
// kProceedingLimit INVITEs wait unanswered; refused INVITEs do not wait, so
// that alone bounds nothing. The gate counts the line's refusals over the
// time the stack may keep them (kKeptMs, an acknowledged one goes sooner,
// so the count errs on the safe side); beyond the limit it holds refused
// INVITEs unanswered ("parked"): they fill the stack's queue of unanswered
// INVITEs, and everything beyond is refused by the stack without keeping
// state. A parked INVITE is answered 503 with Retry-After once the count
// is below the limit again, and at the latest after kLongestParkMs.
class InviteFloodGate : public QObject {
 public:
  // How long the stack keeps an unacknowledged refusal: timer H, 64*T1.
  static constexpr qint64 kKeptMs = 32000;
  // Unanswered INVITEs the stack waits on before it refuses new ones itself.
  static constexpr unsigned kProceedingLimit = 32;
  static constexpr int kLongestParkMs = 2000;
  // The overload is over when nothing was parked for this long.
  static constexpr int kQuietMs = 5000;
  static constexpr int kServeIntervalMs = 250;
  static constexpr const char* kRetryAfterSeconds = "5";

  // limit: how many refusals the stack may hold (see kKeptMs).
  InviteFloodGate(const QString& lineName, int limit, QObject* parent);

  void setRefusalLimit(int limit) { limit_ = limit; }
  // True when the INVITE on handle, which the line refuses, is parked to be
  // answered later; false when it is to be refused now, as usual.
  bool park(nua_handle_s* handle);
  // The stack ended a parked INVITE itself (a CANCEL, a shutdown).
  void forget(nua_handle_s* handle);
  // Answers every parked INVITE now (the line stops).
  void answerAll();

 private:
  bool full(qint64 now);
  void serve();
  void answer(nua_handle_s* handle);

  struct Parked {
    nua_handle_s* handle;
    qint64 since;
  };
  QString lineName_;
  int limit_;
  std::deque<qint64> refusals_;  // when each refusal the stack may still keep was sent
  std::deque<Parked> parked_;
  bool overloaded_ = false;
  qint64 lastParked_ = 0;
  QElapsedTimer clock_;
  QTimer serveTimer_;
};

}  // namespace telephony
