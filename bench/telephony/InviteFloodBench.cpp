// Floods one SIP line with INVITEs from sipp (the line keeps its first call
// ringing, so the rest are refused busy) and reports the process's resident
// memory before, at the end of the flood, and once the stack's transactions
// have expired and the line gave freed memory back.
//
//   telephony_invite_flood_bench [invites=30000] [rate per second=3000]

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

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

double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  return 0;
}

void serveFor(int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("ivr.*=false"));
  const int invites = argc > 1 ? QByteArray(argv[1]).toInt() : 30000;
  const int rate = argc > 2 ? QByteArray(argv[2]).toInt() : 3000;

  QTemporaryDir folder;
  const quint16 port = freeUdpPort();
  QFile lines(telephony::LineConfig::filePath(folder.path()));
  if (!lines.open(QIODevice::WriteOnly)) return 1;
  lines.write(QStringLiteral("[Line1]\nName=Flood\nSipAddress=127.0.0.1\nSipPort=%1\n"
                             "RtpPortMin=30000\nRtpPortMax=30999\nRingIntervalMs=4000\n")
                  .arg(port)
                  .toUtf8());
  lines.close();
  telephony::TelephonyService service;
  QString error;
  if (!service.initialize(folder.path(), &error) || service.addresses().isEmpty()) {
    std::fprintf(stderr, "cannot start the line: %s\n", qPrintable(error));
    return 1;
  }
  if (service.registerCallNotifications(service.addresses().first().data(), &error) == 0) return 1;
  serveFor(500);
  const double before = residentMegabytes();

  QProcess sipp;
  sipp.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  sipp.setStandardOutputFile(QProcess::nullDevice());
  sipp.start(QStringLiteral("timeout"), {QStringLiteral("300"),
                                         QStringLiteral("sipp"),
                                         QStringLiteral("-sn"),
                                         QStringLiteral("uac"),
                                         QStringLiteral("-i"),
                                         QStringLiteral("127.0.0.1"),
                                         QStringLiteral("-p"),
                                         QString::number(freeUdpPort()),
                                         QStringLiteral("-mp"),
                                         QString::number(freeUdpPort()),
                                         QStringLiteral("-cp"),
                                         QString::number(freeUdpPort()),
                                         QStringLiteral("-r"),
                                         QString::number(rate),
                                         QStringLiteral("-m"),
                                         QString::number(invites),
                                         QStringLiteral("-recv_timeout"),
                                         QStringLiteral("2000"),
                                         QStringLiteral("-nostdin"),
                                         QStringLiteral("127.0.0.1:%1").arg(port)});
  double peak = before;
  while (sipp.state() != QProcess::NotRunning) {
    serveFor(200);
    peak = std::max(peak, residentMegabytes());
  }
  const double afterFlood = residentMegabytes();
  // The stack keeps a refused INVITE's transaction for 32 s; the line
  // gives the memory back some time after.
  serveFor(2 * telephony::TelephonyService::kMemoryReturnDelayMs + 5000);
  const double settled = residentMegabytes();
  std::printf(
      "invites %d at %d/s: resident MB before %.1f, peak %.1f, end of flood %.1f, "
      "%d s later %.1f\n",
      invites, rate, before, peak, afterFlood,
      (2 * telephony::TelephonyService::kMemoryReturnDelayMs + 5000) / 1000, settled);
  return 0;
}
