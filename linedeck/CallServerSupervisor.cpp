/*
 * Drives restart attempts of the call server through the link: serverLost() arms the single-shot
 * pause timer, its timeout runs attempt(), which asks the link to start the server again, and the
 * link's failed() signal schedules the next pause until the pause list runs out. The link's
 * connected() signal ends the series and starts backSince_, which the next loss reads to decide
 * whether the attempt count starts over. restarting_ gates both link signals, so failures and
 * connections outside a series are ignored.
 */
#include "CallServerSupervisor.h"

#include "CallServerLink.h"
#include "lineconf/clsLog.h"

namespace linedeck {
namespace {

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

}  // namespace

CallServerSupervisor::Policy CallServerSupervisor::Policy::standard() {
  // The first attempt at once: a killed server's ports are free again as
  // soon as it is gone. About 15 s of pauses in all, and a server that ran
  // for a minute counts as having run steadily.
  return Policy{{0, 1000, 2000, 4000, 8000}, 60000};
}

CallServerSupervisor::CallServerSupervisor(CallServerLink& link, Policy policy, QObject* parent)
    : QObject(parent), link_(link), policy_(std::move(policy)) {
  pause_.setSingleShot(true);
  connect(&pause_, &QTimer::timeout, this, &CallServerSupervisor::attempt);
  connect(&link_, &CallServerLink::connected, this, &CallServerSupervisor::connected);
  connect(&link_, &CallServerLink::failed, this, &CallServerSupervisor::attemptFailed);
}

void CallServerSupervisor::serverLost() {
  // An invalid timer means no comeback in this series, which counts as steady. With the standard
  // policy, a server back for 30 s after two attempts and then lost again keeps attempts_ at 2, so
  // the next pause is 2000 ms.
  const bool cameBackSteadily = !backSince_.isValid() || backSince_.elapsed() >= policy_.steadyMs;
  if (cameBackSteadily) attempts_ = 0;
  backSince_.invalidate();
  restarting_ = true;
  scheduleAttempt();
}

void CallServerSupervisor::standDown() {
  pause_.stop();
  if (restarting_) link_.abandonConnecting();
  restarting_ = false;
  attempts_ = 0;
  backSince_.invalidate();
}

void CallServerSupervisor::scheduleAttempt() {
  // attempts_ counts the attempts made, so it also indexes the next pause; once all five are used,
  // the next failure gives up.
  if (attempts_ >= policy_.pausesMs.size()) {
    restarting_ = false;
    emit gaveUp(attempts_);
    return;
  }
  pause_.start(policy_.pausesMs.at(attempts_));
}

void CallServerSupervisor::attempt() {
  ++attempts_;
  log(QStringLiteral("Call Server Restart : attempt %1 of %2, after a pause of %3 ms")
          .arg(attempts_)
          .arg(policy_.pausesMs.size())
          .arg(policy_.pausesMs.at(attempts_ - 1)));
  link_.startServerAgain();
}

void CallServerSupervisor::attemptFailed(const QString& error) {
  if (!restarting_) return;
  log(QStringLiteral("<<Error>> Call Server Restart :: Error :: ") + error);
  scheduleAttempt();
}

void CallServerSupervisor::connected() {
  if (!restarting_) return;
  restarting_ = false;
  backSince_.start();
  log(QStringLiteral("Call Server Restart : the call server answers again"));
  emit serverBack();
}

}  // namespace linedeck
