/*
 * Starts one or more sipp processes for a round, splitting the calls among them. Each process gets
 * its own injection file of SIP and receiver ports, and its own ports and log. Then it polls until
 * every process ends or a timeout passes, killing any that remain. While the processes run, their
 * CPU time is sampled from /proc, giving the total CPU and the highest CPU share of any single
 * process.
 */
#include "SippFleet.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <vector>

#include "BenchWait.h"

namespace {

constexpr int kSocketBuffer = 4 * 1024 * 1024;

// utime + stime of a running process, in milliseconds; -1 once it is gone.
double processCpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return -1;
  // The fields are split after the last ')' because the command name may contain spaces. Indices
  // 11 and 12 after it are utime and stime, which are stat fields 14 and 15.
  const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
  const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
  // Clock ticks are converted to milliseconds using the kernel's ticks-per-second.
  return ticks * 1000.0 / sysconf(_SC_CLK_TCK);
}

struct RunningSipp {
  std::unique_ptr<QProcess> process;
  qint64 pid = 0;
  double cpuMs = 0;  // last seen while it ran
  QElapsedTimer running;
  qint64 ranMs = 0;
};

}  // namespace

SippFleet::SippFleet(const QString& folder, int calls, const BenchOptions& options)
    : folder_(folder), calls_(calls), options_(options) {}

QString SippFleet::writeInjection(int sipp, int firstCall, int calls, int round) const {
  const QString path = QStringLiteral("%1/calls-%2-%3.csv").arg(folder_).arg(round).arg(sipp);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("SEQUENTIAL\n");
  // One line per call: the call's SIP port and its receiver port, both offset by the call's index
  // across all sipps.
  for (int i = firstCall; i < firstCall + calls; ++i)
    file.write(QByteArray::number(options_.sipPort + i) + ";" +
               QByteArray::number(options_.receiverPort + i) + "\n");
  return path;
}

QStringList SippFleet::argumentsFor(int sipp, int calls, const QString& injection,
                                    const QString& log) const {
  const int sipps = options_.sippsFor(calls_);
  // The total rate is split evenly, rounding up, with at least 1 each. For example, 50 calls/s
  // over 3 sipps gives 17 each.
  const int rate = std::max(1, (options_.rateFor(calls_) + sipps - 1) / sipps);
  return {"-sf",
          QStringLiteral(SOURCE_SCENARIO),
          "-inf",
          injection,
          "-i",
          "127.0.0.1",
          "-mi",
          "127.0.0.1",
          "-p",
          QString::number(options_.sippPort + sipp),
          "-mp",
          QString::number(options_.sippMediaPort + 4 * sipp),
          "-cp",
          QString::number(options_.sippControlPort + sipp),
          "-m",
          QString::number(calls),
          "-l",
          QString::number(calls),
          "-r",
          QString::number(rate),
          "-buff_size",
          QString::number(kSocketBuffer),
          "-nostdin",
          "-trace_logs",
          "-log_file",
          log,
          QStringLiteral("127.0.0.1:%1").arg(options_.sipPort)};
}

SippFleet::Result SippFleet::run(int round) {
  const int sipps = options_.sippsFor(calls_);
  Result result;
  std::vector<RunningSipp> running(sipps);
  for (int k = 0; k < sipps; ++k) {
    // Splits by integer bounds so the shares sum to exactly calls_. For example, 10 calls over 3
    // sipps gives 3, 3 and 4.
    const int first = k * calls_ / sipps, calls = (k + 1) * calls_ / sipps - first;
    const QString log = QStringLiteral("%1/sipp-%2-%3.log").arg(folder_).arg(round).arg(k);
    result.logs << log;
    RunningSipp& s = running[k];
    s.process = std::make_unique<QProcess>();
    s.process->setWorkingDirectory(folder_);
    s.process->setStandardOutputFile(QProcess::nullDevice());
    s.process->setStandardErrorFile(
        QStringLiteral("%1/sipp-%2-%3.err").arg(folder_).arg(round).arg(k));
    // A session of its own: the scheduler shares a session's time among its
    // processes, and the rig must not take the server's share or each other's.
    s.process->setChildProcessModifier([] { ::setsid(); });
    s.process->start(QStringLiteral("sipp"),
                     argumentsFor(k, calls, writeInjection(k, first, calls, round), log));
    s.process->waitForStarted();
    s.pid = s.process->processId();
    s.running.start();
  }
  // Allows 180 s on top of the time needed to place every call at the total rate. For example,
  // 1,000 calls at 50/s gives 200 s.
  const int timeoutMs = (180 + calls_ / options_.rateFor(calls_)) * 1000;
  auto allEnded = [&] {
    bool ended = true;
    for (RunningSipp& s : running) {
      if (s.process->state() == QProcess::NotRunning) continue;
      ended = false;
      // CPU is sampled only while the process runs, because its /proc entry goes once it has
      // exited. The last sample and its elapsed time are what count.
      const double cpu = processCpuMs(s.pid);
      if (cpu >= 0) {
        s.cpuMs = cpu;
        s.ranMs = s.running.elapsed();
      }
    }
    return ended;
  };
  benchWaitFor(allEnded, timeoutMs);
  for (RunningSipp& s : running) {
    if (s.process->state() != QProcess::NotRunning) {
      s.process->kill();
      s.process->waitForFinished();
    }
    // A crashed or killed process reports −1.
    result.exitCodes << (s.process->exitStatus() == QProcess::NormalExit ? s.process->exitCode()
                                                                         : -1);
    result.cpuMs += s.cpuMs;
    // The share is CPU time per wall time. For example, 900 ms of CPU over 1,000 ms gives 0.9.
    if (s.ranMs > 0) result.busiestCpuShare = std::max(result.busiestCpuShare, s.cpuMs / s.ranMs);
  }
  return result;
}
