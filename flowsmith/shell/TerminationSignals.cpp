/*
 * Turns SIGTERM and SIGHUP into the requested() signal through a socket pair: the handler writes
 * one byte into one end, and a QSocketNotifier on the other end reads it on the event loop.
 */
#include "TerminationSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace {

// The handler may only write to a descriptor; the notifier reads it on the
// event loop's thread.
int g_pair[2] = {-1, -1};

}  // namespace

TerminationSignals* TerminationSignals::install(QObject* parent) {
  // The pair is made once; a later install reuses it.
  if (g_pair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
    return nullptr;
  auto* instance = new TerminationSignals(parent);
  struct sigaction action {};
  action.sa_handler = &TerminationSignals::onSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
  // EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return instance;
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

void TerminationSignals::onSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
}

void TerminationSignals::drain() {
  char byte = 0;
  // One byte per activation; queued bytes make the notifier fire again.
  if (::read(g_pair[1], &byte, 1) == 1) emit requested();
}
