#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "SofiaTypes.h"

struct sres_cache;
typedef struct sres_cache sres_cache_t;

class QSocketNotifier;

namespace telephony {

// The process's one sofia-sip event root, shared by every line: all SIP
// callbacks arrive on the main thread. Created with the first line and
// destroyed with the last.
//
// The root is served from Qt's event loop through one file descriptor (the
// root's epoll set, however many lines listen) and one timer, so the cost of
// a wake-up does not grow with the number of lines. Each line's stack keeps
// a one-second housekeeping timer of its own; while no line has anything to
// time (no call, no registration under way, no line stopping) the root's
// timers are run together on a coarse beat, so idle lines wake nothing.
// A stack also sends requests by itself (a registration's refresh): a timer
// due before the next housekeeping tick is such a transaction's, and the
// timers are served on time until none has been seen for an idle beat, so
// its retransmissions keep SIP's doubling intervals.
class SofiaRoot : public QObject {
  Q_OBJECT

 public:
  // How late the root's timers may run: while some line is busy, and while
  // every line is idle (the housekeeping beat).
  static constexpr int kBusyBeatMs = 20;
  static constexpr int kIdleBeatMs = 5000;
  // The period of each stack's housekeeping timer, and how far its ticks on
  // the lines' stacks may drift apart.
  static constexpr int kHousekeepingMs = 1000;
  static constexpr int kHousekeepingDriftMs = 50;

  // The shared root, or nullptr (and *error) when it cannot be created.
  static std::shared_ptr<SofiaRoot> acquire(QString* error);
  ~SofiaRoot() override;

  su_root_t* root() const { return root_; }
  // One DNS cache for every line's stack, instead of one each.
  sres_cache_t* resolverCache() const { return resolverCache_; }

  // A line that has a call, a registration under way or is stopping needs
  // the SIP timers on time; every begin() is matched by one end().
  void beginBusy();
  void endBusy();
  bool isBusy() const { return busy_ > 0; }

  // Secrets (passwords) that sofia's log lines must never show; each is
  // replaced by "****" before a line reaches the project's log.
  static void addSecret(const QString& secret);
  static void removeSecret(const QString& secret);

 private:
  SofiaRoot(su_root_t* root, int pollFd);
  static void routeLogs();

  // Runs what is due (packets, messages, timers) and schedules the next
  // timer wake-up.
  void serve();
  void scheduleTimers(long millisecondsToNext);
  // Notes whether the timer due next is a transaction's rather than the
  // housekeeping tick.
  void noteNextTimer(qint64 now, long millisecondsToNext);
  bool timersOnTime(qint64 now) const;

  su_root_t* root_;
  sres_cache_t* resolverCache_;
  QSocketNotifier* notifier_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 wakeAtMs_ = -1;
  // When the stacks' housekeeping ticks are next due: each step runs those
  // that are due, and they come back a period after it.
  qint64 housekeepingDueMs_ = -1;
  // Until when the timers are served on time for a transaction the stack
  // runs by itself.
  qint64 transactionUntilMs_ = -1;
  int busy_ = 0;
  bool serving_ = false;
};

}  // namespace telephony
