// Floods SIP lines with INVITEs from sipp that are never acknowledged (each
// flooded line keeps its first call ringing, so the rest are refused) while
// one more line of the same process answers sipp calls one after another.
// Reports the process's peak resident memory (VmHWM) during the flood, its
// resident memory before, at the end and once the stack's transactions have
// expired, and whether every call on the other line succeeded.
//
//   telephony_invite_flood_bench [invites=300000] [rate per second=10000]
//                                [lines=1] [unbounded]
//
// "lines=N" spreads the flood over N lines, the INVITEs going to each in
// turn. "unbounded" lifts the server's limit of kept refusals, for a figure
// of what the flood costs without it.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <limits>

#include "platform/telephony/LineConfig.h"
#include "platform/telephony/TelephonyAddress.h"
#include "platform/telephony/TelephonyService.h"

namespace {

quint16 freeUdpPort() {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A value of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMegabytes(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key + ':'))
      return line.mid(key.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

void serveFor(int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

QStringList sippArguments(const QString& scenario, quint16 target) {
  return {QStringLiteral("600"),
          QStringLiteral("sipp"),
          QStringLiteral("-sf"),
          QStringLiteral(BENCH_DIR "/") + scenario,
          QStringLiteral("-i"),
          QStringLiteral("127.0.0.1"),
          QStringLiteral("-mi"),
          QStringLiteral("127.0.0.1"),
          QStringLiteral("-p"),
          QString::number(freeUdpPort()),
          QStringLiteral("-mp"),
          QString::number(freeUdpPort()),
          QStringLiteral("-cp"),
          QString::number(freeUdpPort()),
          QStringLiteral("-nostdin"),
          QStringLiteral("127.0.0.1:%1").arg(target)};
}

// Answers each call of its line at the first ring and hangs up a second later.
void answerCalls(telephony::TelephonyAddress* line, int* connected) {
  QObject::connect(line, &telephony::TelephonyAddress::ringing, line, [line] {
    if (line->currentCall()) line->currentCall()->answer();
  });
  QObject::connect(line, &telephony::TelephonyAddress::callNotification, line,
                   [connected](telephony::TelephonyCall* call) {
                     QObject::connect(call, &telephony::TelephonyCall::stateChanged, call,
                                      [call, connected](telephony::TelephonyCall::State state) {
                                        if (state != telephony::TelephonyCall::State::Connected)
                                          return;
                                        ++*connected;
                                        QPointer<telephony::TelephonyCall> held(call);
                                        QTimer::singleShot(1000, call, [held] {
                                          if (held) held->hangUp();
                                        });
                                      });
                   });
}

QList<quint16> floodedLinePorts(int count) {
  QList<quint16> ports;
  while (ports.size() < count) {
    const quint16 port = freeUdpPort();
    if (!ports.contains(port)) ports << port;
  }
  return ports;
}

// The flooded lines never answer, so they share one range of RTP ports.
bool writeLines(const QString& folder, const QList<quint16>& floodPorts, quint16 answerPort) {
  QFile file(telephony::LineConfig::filePath(folder));
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray text;
  for (qsizetype i = 0; i < floodPorts.size(); ++i)
    text += QStringLiteral("[Line%1]\nName=Flood%1\nSipAddress=127.0.0.1\nSipPort=%2\n"
                           "RtpPortMin=30000\nRtpPortMax=30999\nRingIntervalMs=4000\n")
                .arg(i + 1)
                .arg(floodPorts.at(i))
                .toUtf8();
  text += QStringLiteral("[Line%1]\nName=Answer\nSipAddress=127.0.0.1\nSipPort=%2\n"
                         "RtpPortMin=31000\nRtpPortMax=31999\nRingIntervalMs=4000\n")
              .arg(floodPorts.size() + 1)
              .arg(answerPort)
              .toUtf8();
  return file.write(text) == text.size();
}

// sipp's injection file: one flooded line's port per row, used in turn.
bool writeTargets(const QString& path, const QList<quint16>& ports) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray text = "SEQUENTIAL\n";
  for (quint16 port : ports) text += QByteArray::number(port) + '\n';
  return file.write(text) == text.size();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("ivr.*=false"));
  const int invites = argc > 1 ? QByteArray(argv[1]).toInt() : 300000;
  const int rate = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
  bool unbounded = false;
  int floodLines = 1;
  for (int i = 3; i < argc; ++i) {
    const QByteArray option(argv[i]);
    if (option == "unbounded")
      unbounded = true;
    else if (option.startsWith("lines="))
      floodLines = std::max(1, option.mid(6).toInt());
  }

  QTemporaryDir folder;
  const QList<quint16> floodPorts = floodedLinePorts(floodLines);
  const quint16 answerPort = freeUdpPort();
  if (!writeLines(folder.path(), floodPorts, answerPort)) return 1;
  // The flood's INVITEs go to the flooded lines in turn.
  const QString targets = folder.filePath(QStringLiteral("targets.csv"));
  if (!writeTargets(targets, floodPorts)) return 1;
  telephony::TelephonyService service;
  QString error;
  if (!service.initialize(folder.path(), &error) ||
      service.addresses().size() != floodLines + 1) {
    std::fprintf(stderr, "cannot start the lines: %s\n", qPrintable(error));
    return 1;
  }
  for (const auto& address : service.addresses())
    if (service.registerCallNotifications(address.data(), &error) == 0) return 1;
  if (unbounded) telephony::TelephonyAddress::setRefusalLimit(std::numeric_limits<int>::max());
  int connected = 0;
  answerCalls(service.addresses().constLast().data(), &connected);
  serveFor(500);
  const double before = statusMegabytes("VmRSS");

  QProcess flood;
  flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const QString floodScreen = folder.filePath(QStringLiteral("flood-screen.txt"));
  flood.setStandardOutputFile(floodScreen);
  flood.start(QStringLiteral("timeout"),
              sippArguments(QStringLiteral("invite_flood.xml"), floodPorts.first())
                  << QStringLiteral("-inf") << targets << QStringLiteral("-r") << QString::number(rate) << QStringLiteral("-rate_max")
                  << QString::number(rate) << QStringLiteral("-m") << QString::number(invites)
                  << QStringLiteral("-recv_timeout") << QStringLiteral("5000"));
  // One call at a time on the other line, for as long as the flood lasts.
  const int answeredCalls = std::max(3, invites / rate / 2);
  QProcess callers;
  callers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  callers.setStandardOutputFile(QProcess::nullDevice());
  callers.start(QStringLiteral("timeout"),
                sippArguments(QStringLiteral("answered_caller.xml"), answerPort)
                    << QStringLiteral("-l") << QStringLiteral("1") << QStringLiteral("-m")
                    << QString::number(answeredCalls));

  while (flood.state() != QProcess::NotRunning || callers.state() != QProcess::NotRunning)
    serveFor(200);
  const double peak = statusMegabytes("VmHWM");
  const double afterFlood = statusMegabytes("VmRSS");
  const bool callsSucceeded = callers.exitStatus() == QProcess::NormalExit && callers.exitCode() == 0;
  // The stack keeps a refused INVITE's transaction for 32 s; the line
  // gives the memory back some time after.
  const int settleMs = 2 * telephony::TelephonyService::kMemoryReturnDelayMs + 5000;
  serveFor(settleMs);
  const double settled = statusMegabytes("VmRSS");
  std::printf(
      "invites %d at %d/s over %d line(s)%s: resident MB before %.1f, peak (VmHWM) %.1f, end of flood %.1f, "
      "%d s later %.1f; other line: %d of %d calls connected, sipp %s\n",
      invites, rate, floodLines, unbounded ? " (refusals unbounded)" : "", before, peak, afterFlood, settleMs / 1000, settled, connected, answeredCalls,
      callsSucceeded ? "all succeeded" : "reported failures");
  // sipp's last screen: how many INVITEs went out and which answers came.
  QFile screen(floodScreen);
  if (screen.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> rows = screen.readAll().split('\n');
    qsizetype last = rows.size();
    while (last > 0 && !rows.at(last - 1).contains("INVITE ---------->")) --last;
    for (qsizetype i = std::max<qsizetype>(0, last - 1); i < rows.size(); ++i)
      if (rows.at(i).contains("---------->") || rows.at(i).contains("<----------"))
        std::printf("  sipp: %s\n", rows.at(i).trimmed().constData());
  }
  return callsSucceeded ? 0 : 2;
}
