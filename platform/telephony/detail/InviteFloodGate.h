#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <deque>
#include <memory>

struct nua_handle_s;

namespace telephony {

// Bounds what a flood of INVITEs costs the server, however many of its lines
// the flood is spread over: one gate for the whole process, shared by every
// line. Each INVITE a line refuses is kept by its stack until its ACK or
// 32 s, some 10 kB each, so a caller that never acknowledges can grow the
// process without end. A line's stack itself refuses a new INVITE
// statelessly (503, nothing kept) while kProceedingLimit INVITEs wait
// unanswered on it; refused INVITEs do not wait, so that alone bounds
// nothing.
//
// The gate counts the refusals of all lines over the time the stacks may
// keep them (kKeptMs, an acknowledged one goes sooner, so the count errs on
// the safe side); beyond the limit it holds refused INVITEs unanswered
// ("parked"): they fill their line's queue of unanswered INVITEs, and
// everything beyond is refused by that line's stack without keeping state.
// A parked INVITE is answered 503 with Retry-After once the count is below
// the limit again, and at the latest after kLongestParkMs. Parked INVITEs
// are counted across lines too: beyond kParkedLimit, an INVITE is held
// longer, as its line's plug, until the count has room, and at the latest
// when its caller would give it up (kKeptMs); answered sooner, each would
// let its line take the next INVITE of the flood and keep one more refusal.
// An incoming call that ends unanswered leaves its final answer with its
// stack as a refusal does, and is counted with them; a line where that
// happens while the server is overloaded is being flooded, and takes no new
// call until the overload is over, as each call a flood starts there keeps
// as much as a refusal. A line that only refused calls stays open. So the
// server keeps about the limit of refusals, and each line at most
// kProceedingLimit unanswered INVITEs.
class InviteFloodGate : public QObject {
 public:
  // How long the stack keeps an unacknowledged refusal: timer H, 64*T1.
  static constexpr qint64 kKeptMs = 32000;
  // Unanswered INVITEs a line's stack waits on before it refuses new ones
  // itself: a line rings one call at a time, and holds one more while a
  // flood lasts. A bound per line multiplies with the lines, so it is kept
  // this small.
  static constexpr unsigned kProceedingLimit = 2;
  // Parked INVITEs of all lines together.
  static constexpr std::size_t kParkedLimit = 32;
  static constexpr int kLongestParkMs = 2000;
  // The overload is over when nothing was parked for this long.
  static constexpr int kQuietMs = 5000;
  static constexpr int kServeIntervalMs = 250;
  static constexpr const char* kRetryAfterSeconds = "5";

  // The process's gate, made when a line first refuses an INVITE and kept
  // while a line holds it.
  static std::shared_ptr<InviteFloodGate> acquire();
  // How many refusals all lines' stacks together may hold (see kKeptMs), for
  // the gate now and any made later; TelephonyAddress::kRefusalLimit unless
  // set.
  static void setRefusalLimit(int limit);
  ~InviteFloodGate() override;

  // True when the INVITE on handle, which the line refuses, is parked to be
  // answered later; false when it is to be refused now, as usual. The line's
  // name is for the log.
  bool park(const void* lineKey, const QString& lineName, nua_handle_s* handle);
  // An incoming call of the line ended unanswered: counted as a refusal,
  // and while the server is overloaded, the line is closed.
  void noteUnansweredCall(const void* lineKey, const QString& lineName);
  // The line's calls ended unanswered in the overload under way: it takes
  // no new call until the overload is over.
  bool isClosed(const void* lineKey) const { return closedLines_.contains(lineKey); }
  // The stack ended a parked INVITE itself (a CANCEL, a shutdown).
  void forget(nua_handle_s* handle);
  // Answers every parked INVITE of the line now and forgets the line (it
  // stops).
  void releaseLine(const void* lineKey);

 private:
  InviteFloodGate();
  struct Parked {
    nua_handle_s* handle;
    const void* line;
    qint64 since;
  };

  bool full(qint64 now);
  void noteOverloadedLine(const void* lineKey, const QString& lineName);
  void hold(std::deque<Parked>& queue, const void* lineKey, nua_handle_s* handle, qint64 now);
  void serve();
  // Answers the queue's front while there is room or it waited long enough.
  void answerDue(std::deque<Parked>& queue, qint64 now, qint64 longestWaitMs);
  void endOverload();
  void answer(nua_handle_s* handle);

  static int refusalLimit_;
  std::deque<qint64> refusals_;  // when each refusal the stacks may still keep was sent
  std::deque<Parked> parked_;
  std::deque<Parked> plugs_;
  // Lines that parked or were closed during this overload, and their names.
  QHash<const void*, QString> lines_;
  QSet<const void*> closedLines_;
  qint64 lastParked_ = 0;
  QElapsedTimer clock_;
  QTimer serveTimer_;
};

}  // namespace telephony
