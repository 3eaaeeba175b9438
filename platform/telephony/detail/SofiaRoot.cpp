#include "SofiaRoot.h"

#include <sofia-sip/su_log.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "TelephonyLog.h"

Q_LOGGING_CATEGORY(lcTelephony, "ivr.telephony")

// From <sofia-resolv/sres_cache.h>, which C++ cannot read (a parameter there
// is named "template").
extern "C" {
sres_cache_t* sres_cache_new(int n);
void sres_cache_unref(sres_cache_t* cache);
}
Q_LOGGING_CATEGORY(lcSofia, "ivr.telephony.sofia")

// sofia-sip's per-module logs; not all of them are declared in its headers.
extern "C" {
extern su_log_t nua_log[];
extern su_log_t nta_log[];
extern su_log_t tport_log[];
extern su_log_t soa_log[];
extern su_log_t nea_log[];
extern su_log_t sresolv_log[];
extern su_log_t iptsec_log[];
}

namespace telephony {

namespace {

QMutex secretsMutex;  // sofia may log from its resolver thread
QStringList& secrets() {
  static QStringList list;
  return list;
}

QString maskSecrets(QString text) {
  QMutexLocker lock(&secretsMutex);
  for (const QString& secret : secrets())
    if (!secret.isEmpty()) text.replace(secret, QStringLiteral("****"));
  return text;
}

void logToQt(void*, char const* fmt, va_list ap) {
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, fmt, ap);
  QString line = maskSecrets(QString::fromUtf8(buffer));
  while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  if (!line.isEmpty()) qCDebug(lcSofia).noquote() << line;
}

// The descriptors of this process that are epoll sets.
QSet<int> epollDescriptors() {
  QSet<int> found;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    const QByteArray path = fds.filePath(name).toLocal8Bit();
    const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
    if (length > 0 && qstrcmp(target, "anon_inode:[eventpoll]") == 0) found.insert(name.toInt());
  }
  return found;
}

// Creates a root on sofia's epoll port and finds that port's epoll set: the
// one descriptor that becomes readable whenever the root has work.
su_root_t* createEpollRoot(int* pollFd) {
  qputenv("SU_PORT", "epoll");
  const QSet<int> before = epollDescriptors();
  su_root_t* root = su_root_create(nullptr);
  if (!root) return nullptr;
  const QSet<int> created = epollDescriptors() - before;
  if (created.size() != 1) {
    su_root_destroy(root);
    return nullptr;
  }
  *pollFd = *created.begin();
  return root;
}

std::weak_ptr<SofiaRoot>& sharedRoot() {
  static std::weak_ptr<SofiaRoot> root;
  return root;
}

}  // namespace

void SofiaRoot::routeLogs() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  for (su_log_t* log : {su_log_default, su_log_global, nua_log, nta_log, tport_log, soa_log,
                        nea_log, sresolv_log, iptsec_log})
    su_log_redirect(log, logToQt, nullptr);
}

std::shared_ptr<SofiaRoot> SofiaRoot::acquire(QString* error) {
  if (auto existing = sharedRoot().lock()) return existing;
  static const bool initialised = su_init() == 0;
  routeLogs();
  int pollFd = -1;
  su_root_t* root = initialised ? createEpollRoot(&pollFd) : nullptr;
  if (!root) {
    if (error) *error = QStringLiteral("Cannot create the SIP event root");
    qCCritical(lcTelephony).noquote() << "Cannot create the SIP event root";
    return nullptr;
  }
  // The stack runs on this (the main) thread: its callbacks need no locking.
  su_root_threading(root, 0);
  // Several ready sockets are served per step, not one.
  su_root_multishot(root, 1);
  std::shared_ptr<SofiaRoot> created(new SofiaRoot(root, pollFd));
  created->setHousekeepingDelay(kIdleBeatMs);
  sharedRoot() = created;
  return created;
}

SofiaRoot::SofiaRoot(su_root_t* root, int pollFd)
    : root_(root),
      resolverCache_(sres_cache_new(0)),
      notifier_(new QSocketNotifier(pollFd, QSocketNotifier::Read, this)) {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    wakeAtMs_ = -1;
    serve();
  });
  connect(notifier_, &QSocketNotifier::activated, this, &SofiaRoot::serve);
  // Calls into the stack made outside its callbacks (answering, hanging
  // up, ...) only queue a message for the root, which a root on the thread
  // it belongs to does not signal: serve the root whenever the thread's
  // event loop turns.
  auto* dispatcher = QAbstractEventDispatcher::instance(thread());
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &SofiaRoot::serve);
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, &SofiaRoot::serve);
  serve();
}

SofiaRoot::~SofiaRoot() {
  delete notifier_;
  su_root_destroy(root_);
  // Each stack's resolver holds a reference of its own.
  if (resolverCache_) sres_cache_unref(resolverCache_);
}

void SofiaRoot::serve() {
  // A callback that turns the event loop itself must not enter the root
  // again; the root's descriptor rests meanwhile, or that nested loop would
  // find it ready at every turn.
  if (serving_) {
    notifier_->setEnabled(false);
    return;
  }
  serving_ = true;
  // A step answers 0 while messages are still waiting, and also while a
  // timer is due within the millisecond, when stepping again finds nothing
  // to do; whatever a second step leaves is served at the loop's next turn.
  su_duration_t next = 0;
  for (int round = 0; round < 2 && next == 0; ++round) next = su_root_step(root_, 0);
  serving_ = false;
  if (!notifier_->isEnabled()) notifier_->setEnabled(true);
  scheduleTimers(next);
}

void SofiaRoot::scheduleTimers(long millisecondsToNext) {
  if (millisecondsToNext < 0) {
    wakeAtMs_ = -1;
    timer_.stop();
    return;
  }
  const qint64 now = clock_.elapsed();
  // Zero: work still waiting, or a timer due within the millisecond (a step
  // cannot tell them apart). Serving again at once would spin the thread
  // until such a timer is due, and under load some timer nearly always is:
  // look again in a millisecond. Packets wake the root through its
  // descriptor, and queued messages are served whenever the loop turns, so
  // neither waits for this timer.
  const qint64 wakeAt = millisecondsToNext == 0 ? now + 1 : wakeUpAt(now, millisecondsToNext);
  // Starting a timer walks the thread's list of timers, which is long with
  // thousands of calls up, and this runs twice at every turn of the loop: a
  // wake-up already set no later than needed stands (waking early only
  // serves the root once more).
  if (timer_.isActive() && wakeAtMs_ >= 0 && wakeAtMs_ <= wakeAt) return;
  wakeAtMs_ = wakeAt;
  timer_.start(int(std::max<qint64>(0, wakeAt - now)));
}

qint64 SofiaRoot::wakeUpAt(qint64 now, long millisecondsToNext) const {
  // Wake-ups fall on a beat shared by all lines, so the lines' timers run
  // together instead of one wake-up each.
  const auto onBeat = [](qint64 due, qint64 beat) { return (due + beat - 1) / beat * beat; };
  if (busy_ > 0)
    return onBeat(now + std::min<long>(millisecondsToNext, kBusyHousekeepingMs), kBusyBeatMs);
  // While every line is idle the deferrable housekeeping is hidden behind
  // the idle beat, so a timer due sooner is a transaction's.
  if (millisecondsToNext < kIdleBeatMs) return onBeat(now + millisecondsToNext, kBusyBeatMs);
  return (now / kIdleBeatMs + 1) * kIdleBeatMs;
}

void SofiaRoot::setHousekeepingDelay(int milliseconds) {
  su_root_set_max_defer(root_, milliseconds);
}

void SofiaRoot::beginBusy() {
  // Timers deferred to the idle beat are brought forward at once.
  if (busy_++ == 0) {
    setHousekeepingDelay(kBusyBeatMs);
    QTimer::singleShot(0, this, &SofiaRoot::serve);
  }
}

void SofiaRoot::endBusy() {
  if (busy_ > 0 && --busy_ == 0) setHousekeepingDelay(kIdleBeatMs);
}

void SofiaRoot::addSecret(const QString& secret) {
  QMutexLocker lock(&secretsMutex);
  if (!secret.isEmpty()) secrets().append(secret);
}

void SofiaRoot::removeSecret(const QString& secret) {
  QMutexLocker lock(&secretsMutex);
  secrets().removeOne(secret);
}

}  // namespace telephony
