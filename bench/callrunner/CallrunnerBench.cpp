// Drives N simultaneous sipp calls through a running call server (one line
// per call) and prints calls completed, digits lost, CPU per call and peak
// memory. Usage: callrunner_bench [N ...]   (default 50 200 500)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "PromptReceivers.h"
#include "RemoteClient.h"
#include "RemoteLine.h"

namespace {

constexpr quint16 kFirstReceiverPort = 52000;

const QString kScript = QStringLiteral(
    "[Connected]\r\nType=1\r\nNextModule=[Welcome]\r\n\r\n"
    "[Welcome]\r\nType=3\r\nNextModule=[Menu]\r\nisTextMsg=True\r\nTextToPlay=Welcome\r\n\r\n"
    "[Menu]\r\nType=4\r\nTimeOut=20\r\nOnDigit1=[Account]\r\nOnTimeOut=[End Call]\r\n"
    "isTextMsg=True\r\nTextToPlay=\r\n\r\n"
    "[Account]\r\nType=5\r\nMinLength=4\r\nMaxLength=4\r\nTimeOut=20\r\nOnSuccess=[End Call]\r\n"
    "OnTimeOut=[End Call]\r\nisTextMsg=True\r\nTextToPlay=Enter your account number\r\n\r\n"
    "[End Call]\r\nType=0\r\nisTextMsg=True\r\nTextToPlay=Goodbye\r\n");
const QString kExpectedFlow =
    QStringLiteral("[Connected]  [Welcome]  [Menu] : Selected : 1  [Account] : 1234  [End Call]");

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(5);
  }
  return true;
}

qint64 cpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
  return fields.value(11).toLongLong() + fields.value(12).toLongLong();  // utime + stime
}

QString peakMemory(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return "?";
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).trimmed());
  return "?";
}

void runOnce(int calls, quint16 firstPort) {
  QTemporaryDir app;
  QString ini;
  for (int i = 0; i < calls; ++i)
    ini += QStringLiteral("[Line%1]\nName=L%1\nSipPort=%2\nRtpPortMin=%3\nRtpPortMax=%4\n\n")
               .arg(i + 1)
               .arg(firstPort + i)
               .arg(30000 + 20 * i)
               .arg(30000 + 20 * i + 18);
  {
    QFile f(app.filePath("Lines.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(ini.toUtf8());
    QFile s(app.filePath("Bench.qvs"));
    s.open(QIODevice::WriteOnly);
    s.write(kScript.toUtf8());
    QFile inj(app.filePath("ports.csv"));
    inj.open(QIODevice::WriteOnly);
    inj.write("SEQUENTIAL\n");
    for (int i = 0; i < calls; ++i)
      inj.write(QByteArray::number(firstPort + i) + ";" +
                QByteArray::number(kFirstReceiverPort + i) + "\n");
  }
  QProcess server;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("VEXAIVRS_APP_DIR", app.path());
  server.setProcessEnvironment(env);
  server.setStandardOutputFile(QProcess::nullDevice());
  server.setStandardErrorFile(QProcess::nullDevice());
  const QString socket = app.filePath("cr.sock");
  server.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socket});
  server.waitForStarted();
  remote::RemoteClient client;
  client.connectToServer(socket);
  waitFor([&] { return client.isConnected(); }, 10000);
  int waiting = 0;
  for (int i = 0; i < calls; ++i) {
    auto* line = client.createLine(i + 1);
    QObject::connect(line, &remote::RemoteLine::cellWritten,
                     [&](int, int column, const QString& t) {
                       if (column == 2 && t == "Waiting for call ....") ++waiting;
                     });
    line->setSettings({1, 0, 100, 0});
    line->InitTAPI(QStringLiteral("L%1").arg(i + 1), i + 1, app.path(), app.filePath("Bench.qvs"));
  }
  waitFor([&] { return waiting == calls; }, 60000);
  const qint64 cpuBefore = cpuTicks(server.processId());
  PromptReceivers receivers(kFirstReceiverPort, calls);
  const QString keyLog = app.filePath("keys.log");
  QElapsedTimer wall;
  wall.start();
  QProcess sipp;
  sipp.setProcessChannelMode(QProcess::MergedChannels);
  sipp.setStandardOutputFile(QProcess::nullDevice());
  sipp.start("timeout", {"180",
                         "sipp",
                         "-sf",
                         QStringLiteral(SOURCE_SCENARIO),
                         "-inf",
                         app.filePath("ports.csv"),
                         "-i",
                         "127.0.0.1",
                         "-mi",
                         "127.0.0.1",
                         "-p",
                         "45060",
                         "-mp",
                         "46000",
                         "-cp",
                         "48888",
                         "-m",
                         QString::number(calls),
                         "-l",
                         QString::number(calls),
                         "-r",
                         "100",
                         "-nostdin",
                         "-trace_logs",
                         "-log_file",
                         keyLog,
                         QStringLiteral("127.0.0.1:%1").arg(firstPort)});
  waitFor([&] { return sipp.state() == QProcess::NotRunning; }, 200000);
  QList<QString> flows;
  waitFor(
      [&] {
        flows.clear();
        {
          auto db = QSqlDatabase::addDatabase("QSQLITE", "bench");
          db.setDatabaseName(app.filePath("CallLog.db"));
          if (db.open()) {
            QSqlQuery q("SELECT FlowPath FROM CallLog", db);
            while (q.next()) flows << q.value(0).toString();
          }
        }
        QSqlDatabase::removeDatabase("bench");
        return flows.size() >= calls;
      },
      30000);
  const double seconds = wall.elapsed() / 1000.0;
  const qint64 cpuMs = (cpuTicks(server.processId()) - cpuBefore) * 1000 / sysconf(_SC_CLK_TCK);
  const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
  std::printf(
      "N=%d: sipp exit %d, rows %lld, complete flow paths %d (calls with lost digits %lld), "
      "CPU %lld ms (%.1f ms per call), peak memory %s, wall %.1f s\n",
      calls, sipp.exitCode(), (long long)flows.size(), complete,
      (long long)(flows.size() - complete), cpuMs, double(cpuMs) / calls,
      qPrintable(peakMemory(server.processId())), seconds);
  receivers.stop();
  const QList<double> latencies = receivers.keyToPromptMs(keyLog);
  std::printf(
      "N=%d: key to first frame of the next prompt (%lld calls): median %.1f ms, p99 %.1f ms, "
      "worst %.1f ms\n",
      calls, (long long)latencies.size(), PromptReceivers::percentile(latencies, 50),
      PromptReceivers::percentile(latencies, 99), PromptReceivers::percentile(latencies, 100));
  std::fflush(stdout);
  client.disconnectFromServer();
  waitFor([&] { return server.state() == QProcess::NotRunning; }, 30000);
  if (server.state() != QProcess::NotRunning) server.kill();
  server.waitForFinished();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QList<int> sizes;
  for (int i = 1; i < argc; ++i) sizes << QString(argv[i]).toInt();
  if (sizes.isEmpty()) sizes = {50, 200, 500};
  for (int n : sizes) runOnce(n, 41000);
  return 0;
}
