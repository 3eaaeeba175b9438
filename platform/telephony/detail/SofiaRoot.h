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
// a one-second housekeeping timer of its own, created deferrable (see
// TelephonyAddress::start): the root's next wake-up then names only the
// timers of transactions (retransmissions, time-outs, a registration's
// refresh the stack sends by itself), which are served on time, while the
// housekeeping of idle lines waits for a coarse beat and runs together, so
// idle lines wake nothing. While some line is busy (a call, a registration
// under way, a stop) the housekeeping is served on time as well: it runs
// the session and registration refreshes and the stack's shutdown.
class SofiaRoot : public QObject {
  Q_OBJECT

 public:
  // How late the root's timers may run: a transaction's, and the
  // housekeeping while every line is idle (the beat it runs on).
  static constexpr int kBusyBeatMs = 20;
  static constexpr int kIdleBeatMs = 5000;
  // While a line is busy, how long the housekeeping may wait at most behind
  // a transaction's later timer (the stack hides deferrable timers while
  // any other timer is set).
  static constexpr int kBusyHousekeepingMs = 200;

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
  qint64 wakeUpAt(qint64 now, long millisecondsToNext) const;
  // How long the stacks' deferrable timers may wait: long while every line
  // is idle, so that the next wake-up the root names is a transaction's.
  void setHousekeepingDelay(int milliseconds);

  su_root_t* root_;
  sres_cache_t* resolverCache_;
  QSocketNotifier* notifier_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 wakeAtMs_ = -1;
  int busy_ = 0;
  bool serving_ = false;
};

}  // namespace telephony
