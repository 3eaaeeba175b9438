/*
 * Runs a kamailio SIP proxy for the tests from a copy of a shipped configuration whose #!define
 * lines are rewritten. start() picks a free UDP port, writeConfig() writes the copy with
 * LISTEN_ADDRESS set to that port plus the caller's definitions, and launch() runs the process and
 * waits until the port is taken; a failed launch is stopped and retried on a new port. The process
 * leads its own process group, so stop() can signal it and its workers together. Its output is
 * appended to a log file that log() tails, and shippedParameter() reads numbers from the
 * unmodified shipped file.
 */
#include "KamailioProxy.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QUdpSocket>

#include "tests/support/TestEnvironment.h"

// Searches PATH first, then /usr/sbin and /sbin; an empty result makes start() report that
// kamailio is not installed.
QString KamailioProxy::executable() {
  QString path = QStandardPaths::findExecutable(QStringLiteral("kamailio"));
  if (path.isEmpty())
    path = QStandardPaths::findExecutable(QStringLiteral("kamailio"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
  return path;
}

KamailioProxy::KamailioProxy(const QString& shippedConfig,
                             const QMap<QString, QString>& definitions)
    : shippedConfig_(shippedConfig), definitions_(definitions) {
  const QDir scratch(testenv::scratchFolder());
  configFile_ = scratch.filePath(QStringLiteral("kamailio.cfg"));
  logFile_ = scratch.filePath(QStringLiteral("kamailio.log"));
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // Append keeps the output of every failed attempt, so the tail shown by start() covers all of
  // them.
  process_.setStandardOutputFile(logFile_, QIODevice::Append);
  // A group of its own, so that its worker processes end with it.
  process_.setChildProcessModifier([] { ::setpgid(0, 0); });
}

KamailioProxy::~KamailioProxy() { stop(); }

// Only the definitions the test must change are rewritten; the rest of the
// shipped file runs as it is.
QString KamailioProxy::writeConfig() {
  QFile shipped(shippedConfig_);
  if (!shipped.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read ") + shippedConfig_;
  QString text = QString::fromUtf8(shipped.readAll());
  // A copy is used so that each attempt sets LISTEN_ADDRESS to its own port_, overriding any
  // LISTEN_ADDRESS passed in definitions_.
  QMap<QString, QString> definitions = definitions_;
  definitions.insert(QStringLiteral("LISTEN_ADDRESS"),
                     QStringLiteral("udp:127.0.0.1:%1").arg(port_));
  for (auto it = definitions.cbegin(); it != definitions.cend(); ++it) {
    // With the multiline option, ^ and $ match per line, so only a whole line "#!define KEY ..."
    // is replaced.
    const QRegularExpression line(QStringLiteral("^#!define %1 .*$").arg(it.key()),
                                  QRegularExpression::MultilineOption);
    // A missing define is an error, not a silent no-op, so a renamed define in the shipped file
    // fails the test at once.
    if (!text.contains(line))
      return QStringLiteral("the shipped configuration defines no ") + it.key();
    text.replace(line, QStringLiteral("#!define %1 %2").arg(it.key(), it.value()));
  }
  QFile config(configFile_);
  if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(text.toUtf8()) < 0)
    return QStringLiteral("cannot write ") + configFile_;
  // An empty string means success; start() treats any other text as the reason it could not start.
  return {};
}

bool KamailioProxy::launch() {
  const QString runtime = QDir(testenv::scratchFolder()).filePath(QStringLiteral("kamailio-run"));
  QDir().mkpath(runtime);
  process_.start(executable(), {QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-f"),
                                configFile_, QStringLiteral("-Y"), runtime, QStringLiteral("-m"),
                                QStringLiteral("32"), QStringLiteral("-M"), QStringLiteral("4")});
  if (!process_.waitForStarted()) return false;
  // Listening once its port can no longer be bound, or ended (bind failed).
  return QTest::qWaitFor(
             [this] {
               QUdpSocket probe;
               return process_.state() == QProcess::NotRunning ||
                      !probe.bind(QHostAddress::LocalHost, port_);
             },
             10000) &&
         process_.state() == QProcess::Running;
}

QString KamailioProxy::start() {
  if (executable().isEmpty()) return QStringLiteral("kamailio is not installed");
  // Up to kMaxBindRetries + 1 attempts, each on a fresh port, since another program may take the
  // chosen port before kamailio binds it.
  for (int attempt = 0; attempt <= kMaxBindRetries; ++attempt) {
    port_ = testenv::freeUdpPort();
    if (const QString error = writeConfig(); !error.isEmpty()) return error;
    if (launch()) return {};
    // The failed process is stopped before the next attempt reuses process_.
    stop();
  }
  return QStringLiteral("kamailio did not start:\n") + log();
}

void KamailioProxy::stop() {
  // Returns at once when nothing runs, so the destructor may call it after an explicit stop().
  if (process_.state() == QProcess::NotRunning) return;
  // Because of setpgid(0, 0), this pid is also the group id, and the negated value signals the
  // whole group.
  const qint64 group = process_.processId();
  // TERM lets the main process end its workers; anything left goes with KILL.
  ::kill(-pid_t(group), SIGTERM);
  if (!process_.waitForFinished(5000)) process_.kill();
  process_.waitForFinished(2000);
  ::kill(-pid_t(group), SIGKILL);
}

QString KamailioProxy::log() const {
  QFile file(logFile_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Only the last 6000 bytes, enough for the latest start-up errors.
  return QString::fromUtf8(file.readAll().right(6000));
}

// For a line such as modparam("m", "p", 30) this returns 30; an unreadable file or no matching
// line gives -1.
int KamailioProxy::shippedParameter(const QString& module, const QString& name) const {
  QFile shipped(shippedConfig_);
  if (!shipped.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpression parameter(
      QStringLiteral("^modparam\\(\"%1\", \"%2\", (\\d+)\\)")
          .arg(QRegularExpression::escape(module), QRegularExpression::escape(name)),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch match = parameter.match(QString::fromUtf8(shipped.readAll()));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}
