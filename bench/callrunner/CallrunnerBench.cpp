// Drives N simultaneous sipp calls through a running call server (one line
// per call) and prints calls completed, digits lost, CPU per call and peak
// memory; or, with --soak, places ROUNDS rounds of calls on one server and
// prints what the server holds after each round.
// With --database, every call also runs a query and a condition on an
// SQLite file between the menu key and the next prompt, once as it is and
// once while another program holds the first line's database locked.
// Usage: callrunner_bench [N ...]   (default 50 200 500)
//        callrunner_bench --soak [ROUNDS=20] [LINES=50]
//        callrunner_bench --database [N=500] [FIRST_SIP_PORT=41000]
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

// The same call with a query and a condition between the key and the next
// prompt; %1 is the database file.
const QString kDatabaseScript = QStringLiteral(
    "[Connected]\r\nType=1\r\nNextModule=[Welcome]\r\n\r\n"
    "[Welcome]\r\nType=3\r\nNextModule=[Menu]\r\nisTextMsg=True\r\nTextToPlay=Welcome\r\n\r\n"
    "[Menu]\r\nType=4\r\nTimeOut=20\r\nOnDigit1=[Lookup]\r\nOnTimeOut=[End Call]\r\n"
    "isTextMsg=True\r\nTextToPlay=\r\n\r\n"
    "[Lookup]\r\nType=8\r\nConnectionString=%1\r\n"
    "QueryString=Select Owner From Accounts Where Id = 1\r\nOnSuccess=[Check]\r\n"
    "OnNoRecord=[Check]\r\nOnFail=[Check]\r\n\r\n"
    "[Check]\r\nType=13\r\nCondition='@DBQ[Lookup,Owner]' = 'Ada'\r\nOnSuccess=[Account]\r\n"
    "OnFail=[Account]\r\n\r\n"
    "[Account]\r\nType=5\r\nMinLength=4\r\nMaxLength=4\r\nTimeOut=20\r\nOnSuccess=[End Call]\r\n"
    "OnTimeOut=[End Call]\r\nisTextMsg=True\r\nTextToPlay=Enter your account number\r\n\r\n"
    "[End Call]\r\nType=0\r\nisTextMsg=True\r\nTextToPlay=Goodbye\r\n");
const QString kExpectedDatabaseFlow = QStringLiteral(
    "[Connected]  [Welcome]  [Menu] : Selected : 1  [Lookup]  [Check]  [Account] : 1234  "
    "[End Call]");

// An SQLite file with the one account the database script looks up.
void writeAccounts(const QString& path) {
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "bench-accounts");
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    q.exec("CREATE TABLE Accounts (Id INTEGER, Owner TEXT)");
    q.exec("INSERT INTO Accounts VALUES (1, 'Ada')");
  }
  QSqlDatabase::removeDatabase("bench-accounts");
}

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

// A field of /proc/<pid>/status, e.g. "VmHWM:" (peak memory).
QString procStatus(qint64 pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return "?";
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return QString::fromLatin1(line.mid(qstrlen(field)).trimmed());
  return "?";
}

// A call server with one line per simultaneous call, driven through the
// console protocol, in an application folder of its own.
class BenchServer {
 public:
  // firstLineScript, when given, is the first line's script instead of
  // script; "%APP%" in either stands for the application folder.
  BenchServer(int lines, quint16 firstPort, const QString& script = kScript,
              const QString& firstLineScript = QString())
      : lines_(lines), firstPort_(firstPort) {
    writeFiles(script, firstLineScript.isEmpty() ? script : firstLineScript);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXAIVRS_APP_DIR", app_.path());
    server_.setProcessEnvironment(env);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.setStandardErrorFile(QProcess::nullDevice());
    const QString socket = app_.filePath("cr.sock");
    server_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socket});
    server_.waitForStarted();
    client_.connectToServer(socket);
    waitFor([&] { return client_.isConnected(); }, 10000);
    for (int i = 0; i < lines; ++i) {
      auto* line = client_.createLine(i + 1);
      QObject::connect(line, &remote::RemoteLine::cellWritten,
                       [this](int, int column, const QString& t) {
                         if (column == 2 && t == "Waiting for call ....") ++waiting_;
                       });
      line->setSettings({1, 0, 100, 0});
      line->InitTAPI(QStringLiteral("L%1").arg(i + 1), i + 1, app_.path(),
                     app_.filePath(i == 0 ? "First.qvs" : "Bench.qvs"));
    }
    waitFor([&] { return waiting_ == lines; }, 60000);
  }

  ~BenchServer() {
    client_.disconnectFromServer();
    waitFor([&] { return server_.state() == QProcess::NotRunning; }, 30000);
    if (server_.state() != QProcess::NotRunning) server_.kill();
    server_.waitForFinished();
  }

  // One call on every line at once; returns sipp's exit code once the
  // call-log rows of all calls so far are written (or after a time-out).
  int placeCalls(const QString& keyLog) {
    QProcess sipp;
    sipp.setProcessChannelMode(QProcess::MergedChannels);
    sipp.setStandardOutputFile(QProcess::nullDevice());
    sipp.start("timeout", {"180", "sipp", "-sf", QStringLiteral(SOURCE_SCENARIO), "-inf",
                           app_.filePath("ports.csv"), "-i", "127.0.0.1", "-mi", "127.0.0.1",
                           "-p", "45060", "-mp", "46000", "-cp", "48888", "-m",
                           QString::number(lines_), "-l", QString::number(lines_), "-r", "100",
                           "-nostdin", "-trace_logs", "-log_file", keyLog,
                           QStringLiteral("127.0.0.1:%1").arg(firstPort_)});
    waitFor([&] { return sipp.state() == QProcess::NotRunning; }, 200000);
    callsPlaced_ += lines_;
    waitFor([&] { return flowPaths().size() >= callsPlaced_; }, 30000);
    return sipp.exitCode();
  }

  QList<QString> flowPaths() const {
    QList<QString> flows;
    {
      auto db = QSqlDatabase::addDatabase("QSQLITE", "bench");
      db.setDatabaseName(app_.filePath("CallLog.db"));
      if (db.open()) {
        QSqlQuery q("SELECT FlowPath FROM CallLog", db);
        while (q.next()) flows << q.value(0).toString();
      }
    }
    QSqlDatabase::removeDatabase("bench");
    return flows;
  }

  qint64 pid() const { return server_.processId(); }
  QString filePath(const QString& name) const { return app_.filePath(name); }
  QString keyLog(int round) const { return app_.filePath(QStringLiteral("keys-%1.log").arg(round)); }

 private:
  void writeScript(const QString& name, QString text) {
    QFile file(app_.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(text.replace("%APP%", app_.path()).toUtf8());
  }

  void writeFiles(const QString& script, const QString& firstLineScript) {
    QString ini;
    for (int i = 0; i < lines_; ++i)
      ini += QStringLiteral("[Line%1]\nName=L%1\nSipPort=%2\nRtpPortMin=%3\nRtpPortMax=%4\n\n")
                 .arg(i + 1)
                 .arg(firstPort_ + i)
                 .arg(30000 + 20 * i)
                 .arg(30000 + 20 * i + 18);
    QFile f(app_.filePath("Lines.ini"));
    f.open(QIODevice::WriteOnly);
    f.write(ini.toUtf8());
    writeScript("Bench.qvs", script);
    writeScript("First.qvs", firstLineScript);
    QFile inj(app_.filePath("ports.csv"));
    inj.open(QIODevice::WriteOnly);
    inj.write("SEQUENTIAL\n");
    for (int i = 0; i < lines_; ++i)
      inj.write(QByteArray::number(firstPort_ + i) + ";" +
                QByteArray::number(kFirstReceiverPort + i) + "\n");
  }

  QTemporaryDir app_;
  int lines_;
  quint16 firstPort_;
  QProcess server_;
  remote::RemoteClient client_;
  int waiting_ = 0;
  int callsPlaced_ = 0;
};

void runOnce(int calls, quint16 firstPort) {
  BenchServer server(calls, firstPort);
  const qint64 cpuBefore = cpuTicks(server.pid());
  PromptReceivers receivers(kFirstReceiverPort, calls);
  QElapsedTimer wall;
  wall.start();
  const int sippExit = server.placeCalls(server.keyLog(1));
  const QList<QString> flows = server.flowPaths();
  const double seconds = wall.elapsed() / 1000.0;
  const qint64 cpuMs = (cpuTicks(server.pid()) - cpuBefore) * 1000 / sysconf(_SC_CLK_TCK);
  const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
  std::printf(
      "N=%d: sipp exit %d, rows %lld, complete flow paths %d (calls with lost digits %lld), "
      "CPU %lld ms (%.1f ms per call), peak memory %s, wall %.1f s\n",
      calls, sippExit, (long long)flows.size(), complete, (long long)(flows.size() - complete),
      cpuMs, double(cpuMs) / calls, qPrintable(procStatus(server.pid(), "VmHWM:")), seconds);
  receivers.stop();
  const QList<double> latencies = receivers.keyToPromptMs(server.keyLog(1));
  std::printf(
      "N=%d: key to first frame of the next prompt (%lld calls): median %.1f ms, p99 %.1f ms, "
      "worst %.1f ms\n",
      calls, (long long)latencies.size(), PromptReceivers::percentile(latencies, 50),
      PromptReceivers::percentile(latencies, 99), PromptReceivers::percentile(latencies, 100));
  std::fflush(stdout);
}

// Many rounds of calls on one server: what it holds after each round
// (memory, open files, threads) should level off, not grow with the calls.
void soak(int rounds, int lines, quint16 firstPort) {
  BenchServer server(lines, firstPort);
  PromptReceivers receivers(kFirstReceiverPort, lines);
  std::printf("round | calls | complete | sipp | resident | open files | threads\n");
  for (int round = 1; round <= rounds; ++round) {
    const int sippExit = server.placeCalls(server.keyLog(round));
    const QList<QString> flows = server.flowPaths();
    const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
    std::printf("%5d | %5lld | %8d | %4d | %8s | %10lld | %7s\n", round, (long long)flows.size(),
                complete, sippExit, qPrintable(procStatus(server.pid(), "VmRSS:")),
                (long long)QDir(QStringLiteral("/proc/%1/fd").arg(server.pid()))
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                    .size(),
                qPrintable(procStatus(server.pid(), "Threads:")));
    std::fflush(stdout);
  }
}

// Key to next prompt with a query and a condition on every call: once on a
// free database, once while the first line's own database is held locked
// by another connection (that line waits and fails; the others are
// measured).
void runDatabase(int calls, quint16 firstPort) {
  for (const bool locked : {false, true}) {
    const QString script = kDatabaseScript.arg("%APP%/Accounts.db");
    BenchServer server(calls, firstPort, script,
                       locked ? kDatabaseScript.arg("%APP%/Locked.db") : QString());
    writeAccounts(server.filePath("Accounts.db"));
    writeAccounts(server.filePath("Locked.db"));
    auto holder = QSqlDatabase::addDatabase("QSQLITE", "bench-lock");
    holder.setDatabaseName(server.filePath("Locked.db"));
    holder.open();
    QSqlQuery lock(holder);
    if (locked) lock.exec("BEGIN EXCLUSIVE");
    PromptReceivers receivers(kFirstReceiverPort, calls);
    const int sippExit = server.placeCalls(server.keyLog(1));
    if (locked) lock.exec("COMMIT");
    lock.finish();
    holder.close();
    const QList<QString> flows = server.flowPaths();
    receivers.stop();
    const QSet<quint16> skipped =
        locked ? QSet<quint16>{kFirstReceiverPort} : QSet<quint16>{};
    const QList<double> latencies = receivers.keyToPromptMs(server.keyLog(1), skipped);
    std::printf(
        "N=%d, query and condition per call%s: sipp exit %d, complete flow paths %lld of %lld; "
        "key to next prompt (%lld calls): median %.1f ms, p99 %.1f ms, worst %.1f ms\n",
        calls, locked ? ", first line's database locked" : "", sippExit,
        (long long)std::count(flows.begin(), flows.end(), kExpectedDatabaseFlow),
        (long long)flows.size(), (long long)latencies.size(),
        PromptReceivers::percentile(latencies, 50), PromptReceivers::percentile(latencies, 99),
        PromptReceivers::percentile(latencies, 100));
    std::fflush(stdout);
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench-lock");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  if (arguments.value(0) == "--soak") {
    soak(arguments.value(1, "20").toInt(), arguments.value(2, "50").toInt(), 41000);
    return 0;
  }
  if (arguments.value(0) == "--database") {
    runDatabase(arguments.value(1, "500").toInt(), quint16(arguments.value(2, "41000").toUInt()));
    return 0;
  }
  QList<int> sizes;
  for (const QString& argument : arguments) sizes << argument.toInt();
  if (sizes.isEmpty()) sizes = {50, 200, 500};
  for (int n : sizes) runOnce(n, 41000);
  return 0;
}
