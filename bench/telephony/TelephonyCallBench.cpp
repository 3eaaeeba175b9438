// Places many simultaneous SIP calls from sipp on as many lines of one
// process. Each call is answered at the first ring, sends six keys as
// telephone events and hears a long prompt; the IVR's RTP goes to a socket
// of this program that timestamps every packet. Reports, per load: calls
// answered, digits lost, the media clock's lateness and packet gaps, CPU per
// call and per call-second, and peak memory.
//
//   telephony_calls_bench [loads=50,200,500] [hold seconds=4]

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "BenchEngine.h"
#include "RtpSink.h"
#include "platform/telephony/LineConfig.h"
#include "platform/telephony/TelephonyService.h"

using telephony::LineConfig;
using telephony::TelephonyService;

namespace {

// Distinct free UDP ports: held open together while chosen, so none repeats.
QList<quint16> freeUdpPorts(int count) {
  // Port 0 lets the kernel choose, and every socket stays bound until the loop ends, so no port
  // comes back twice. All are closed afterwards so the lines and sipp can bind them.
  QList<int> sockets;
  QList<quint16> ports;
  for (int i = 0; i < count; ++i) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    sockets.append(fd);
    ports.append(ntohs(address.sin_port));
  }
  for (int fd : sockets) ::close(fd);
  return ports;
}

// User plus system time in clock ticks, converted to seconds; an unreadable file gives 0, and so
// does a missing field.
double cpuSeconds() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  // Cutting after the last ')' and its space skips the command name, even if it holds spaces or
  // parentheses.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  // utime and stime are fields 14 and 15 of the line (11 and 12 after the name).
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

long peakMemoryKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  // A line such as "VmHWM:   12345 kB" yields 12345. It is the process's peak since start, so it
  // never falls between loads.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

void writeLines(const QString& folder, const QList<quint16>& ports) {
  QFile file(LineConfig::filePath(folder));
  file.open(QIODevice::WriteOnly);
  // Line i gets section Line(i+1) and SIP port ports[i], and every line shares the RTP range 20000
  // to 29999.
  for (int i = 0; i < ports.size(); ++i)
    file.write(QStringLiteral("[Line%1]\nName=Bench %1\nSipPort=%2\nRtpPortMin=20000\n"
                              "RtpPortMax=29999\nRingIntervalMs=1000\n")
                   .arg(i + 1)
                   .arg(ports[i])
                   .toUtf8());
}

QString writeScenario(const QString& folder, quint16 sinkPort) {
  QFile in(QStringLiteral(BENCH_SCENARIO));
  in.open(QIODevice::ReadOnly);
  const QString path = folder + QStringLiteral("/bench_caller.xml");
  QFile out(path);
  out.open(QIODevice::WriteOnly);
  // Each @SINK_PORT@ in the template becomes the RtpSink's port.
  out.write(in.readAll().replace("@SINK_PORT@", QByteArray::number(sinkPort)));
  return path;
}

QString writeCallTargets(const QString& folder, const QList<quint16>& ports) {
  const QString path = folder + QStringLiteral("/lines.csv");
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  // With SEQUENTIAL, sipp reads rows in file order, and each row's one field is a line's SIP port.
  file.write("SEQUENTIAL\n");
  for (quint16 port : ports) file.write(QByteArray::number(port) + ";\n");
  return path;
}

// Runs sipp for one load and waits until it and every call have ended.
int runLoad(int calls, int holdMs, const QString& scenario, const QString& targets,
            quint16 firstLine, BenchEngine& engine) {
  // These are sipp's own SIP, media and control ports (-p, -mp, -cp).
  const QList<quint16> own = freeUdpPorts(3);
  QProcess sipp;
  const QString log = QFileInfo(scenario).absolutePath() + QStringLiteral("/sipp.log");
  sipp.setProcessChannelMode(QProcess::MergedChannels);
  sipp.setStandardOutputFile(log);
  // The program started is timeout, so sipp ends after 600 s at most. -m and -l both equal calls,
  // so all calls may be up at once. -r 100 per -rp 1000 starts 100 calls a second, and -d holds
  // each call holdMs. The target is the first line.
  const QStringList arguments = {"600",
                                 "sipp",
                                 "-sf",
                                 scenario,
                                 "-inf",
                                 targets,
                                 "-i",
                                 "127.0.0.1",
                                 "-mi",
                                 "127.0.0.1",
                                 "-p",
                                 QString::number(own[0]),
                                 "-mp",
                                 QString::number(own[1]),
                                 "-cp",
                                 QString::number(own[2]),
                                 "-m",
                                 QString::number(calls),
                                 "-l",
                                 QString::number(calls),
                                 "-r",
                                 "100",
                                 "-rp",
                                 "1000",
                                 "-d",
                                 QString::number(holdMs),
                                 "-trace_err",
                                 "-error_file",
                                 log + QStringLiteral(".errors"),
                                 "-nostdin",
                                 QStringLiteral("127.0.0.1:%1").arg(firstLine)};
  QEventLoop loop;
  QTimer check;
  // Polled every 100 ms, the load ends only once sipp has exited and the IVR reports no active
  // call, so calls still closing are waited for.
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (sipp.state() == QProcess::NotRunning && engine.activeCalls == 0) loop.quit();
  });
  sipp.start(QStringLiteral("timeout"), arguments);
  check.start(100);
  loop.exec();
  // Keep only sipp's complaints: its screen output is of no use here.
  if (sipp.exitCode() != 0) {
    QFile output(log);
    output.open(QIODevice::ReadOnly);
    QFile errors(log + QStringLiteral(".errors"));
    errors.open(QIODevice::ReadOnly);
    // Only the last 600 bytes of the screen log and the first 3000 of the error file are printed.
    std::fprintf(stderr, "sipp failed:\n%s\n%s\n", output.readAll().right(600).constData(),
                 errors.readAll().left(3000).constData());
  }
  return sipp.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Quietens the telephony logging so it doesn't bury the results table.
  QLoggingCategory::setFilterRules(
      QStringLiteral("ivr.telephony.info=false\nivr.telephony.sofia.debug=false"));
  QList<int> loads = {50, 200, 500};
  if (argc > 1) {
    loads.clear();
    // A list such as 20,100 replaces the defaults; a field that isn't a number becomes 0.
    for (const QString& load : QString::fromLatin1(argv[1]).split(',')) loads.append(load.toInt());
  }
  const int holdSeconds = argc > 2 ? atoi(argv[2]) : 4;
  // There are as many lines as the largest load has calls, so every call can have its own line.
  const int lines = *std::max_element(loads.begin(), loads.end());

  QTemporaryDir folder;
  const QList<quint16> ports = freeUdpPorts(lines);
  writeLines(folder.path(), ports);
  TelephonyService service;
  QString error;
  if (!service.initialize(folder.path(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const QList<TelephonyService::Address> addresses = service.addresses();
  for (const auto& address : addresses)
    if (service.registerCallNotifications(address.data(), &error) == 0) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
  BenchEngine engine(addresses);
  // The sink must exist before the scenario is written, since its port goes into it.
  RtpSink sink;
  const QString scenario = writeScenario(folder.path(), sink.port());
  const QString targets = writeCallTargets(folder.path(), ports);

  std::printf("%d lines started, peak memory %ld kB\n", lines, peakMemoryKb());
  std::printf(
      "calls | answered | sipp | digits lost | wrong | lateness median/p99/worst ms | "
      "gap median/p99/p99.9/worst ms | CPU ms per call | CPU ms per call-s | peak kB\n");
  // With 500 calls and 4 s, holdMs is 9000: the ramp takes 5 s, so the first call is still up when
  // the last starts.
  for (int calls : loads) {
    // Counts and RTP left from the previous load are dropped, so each row covers only its own
    // load.
    engine.reset();
    sink.takeFigures();
    // Long enough that every call is up at once while sipp ramps at 100/s.
    const int holdMs = holdSeconds * 1000 + calls * 10;
    const double cpuBefore = cpuSeconds();
    const int sippExit = runLoad(calls, holdMs, scenario, targets, ports[0], engine);
    const double cpu = cpuSeconds() - cpuBefore;
    const RtpSink::Figures rtp = sink.takeFigures();
    // Six digits are expected per answered call. Lost ones are those expected less the correct
    // ones, and wrong digits are shown apart.
    const int expectedDigits = engine.answered * 6;
    const int correct = engine.digits - engine.wrongDigits;
    // CPU per call-second prints 0 when the engine counted no call seconds.
    std::printf(
        "%5d | %8d | %4d | %11d | %5d | %7.2f / %6.2f / %6.2f | %5.2f / %5.2f / %5.2f / %5.2f | "
        "%15.1f | %17.2f | %ld\n",
        calls, engine.answered, sippExit, expectedDigits - correct, engine.wrongDigits,
        rtp.latenessMedianMs, rtp.latenessP99Ms, rtp.latenessWorstMs, rtp.gapMedianMs, rtp.gapP99Ms,
        rtp.gapP999Ms, rtp.gapWorstMs, cpu * 1000 / calls,
        engine.callSeconds > 0 ? cpu * 1000 / engine.callSeconds : 0.0, peakMemoryKb());
    std::fflush(stdout);
  }
  QEventLoop loop;
  // main returns only after the service signals that shutdown has finished.
  QObject::connect(&service, &TelephonyService::shutdownFinished, &loop, &QEventLoop::quit);
  service.shutdown();
  loop.exec();
  return 0;
}
