// Measures the call server from outside (see --help).
//
// The full report, before and after a change, on the same machine in the
// same hour:
//
//     build/bench/callrunner_bench --rounds 2 1000 2000 3000
//
// runs, for N = 1000, 2000 and 3000, N lines and N simultaneous sipp calls
// (each call on a line of its own, answered at the first ring; the calls
// start over about 3 s, so every one overlaps the others), each N twice on
// a new server, then starts 1000 and 5000 idle lines (--startup-lines), and
// prints one table of the calls (a column a run) and one of the start-ups.
// A call: INVITE; a 0.5 s wave-file welcome; a 3 s menu (a 400 Hz tone)
// that key 1 cuts 1.5 s after the ACK; a 3 s prompt (a 1 kHz tone) during
// which the caller sends 1 2 3 4 as RFC 4733 events; a 1 s goodbye; the
// server hangs up. --server names another call server's program (an older
// build, say); ports come from the command line (defaults below 32768).
//
// The figures of a calls run:
// - calls completed: call-log rows; digits right: rows with the whole
//   expected path (menu key 1, account 1234);
// - the server's RTP, read by one receiver port per call that has the
//   kernel stamp each packet's arrival: frames sent per frame due (packets
//   received over the frames the stream's RTP clock spans from its first to
//   its last packet; skipped frames leave gaps in the timestamps); late
//   frames: packets that arrive more than one frame time (20 ms) after the
//   moment the stream's clock says they were due, that moment being the
//   stream's first packet's arrival plus how far the packet's RTP timestamp
//   is ahead of that first packet's; RTP gaps between successive packets of
//   a stream (ideal 20 ms), p99 / p99.9 / worst; packets lost on the way
//   (sequence numbers never seen) and dropped by the receiver's own full
//   buffer, which show whether the rig kept up;
// - key to next prompt: from the moment sipp starts the key's telephone
//   event to the first frame of the 1 kHz prompt, median / p99; a prompt
//   that the first digit cut before any of it came counts as "never", later
//   than every other;
// - INVITE to 200 OK, from sipp's own clock, median / p99;
// - CPU per call: the server's utime + stime (/proc/<pid>/stat) over the
//   calls, less what the same server used idle over as long, per call; the
//   idle figure is shown apart;
// - peak RSS: the server's VmHWM;
// - sipp: how many processes shared the calls and the busiest one's CPU
//   share (near 100 % of a core it cannot keep up: raise --sipps).
// Every sipp has a 4 MB socket buffer, and the server and every sipp run in
// sessions of their own, so the scheduler does not split one session's time
// among them.
//
// Other modes:
// - --startup: N lines started: time until every line listens, memory after;
// - --idle: N lines and no call: CPU per second and memory per line;
// - --soak ROUNDS: rounds of calls on one server, with what the server holds
//   after each round (memory, open files, threads);
// - --database: every call also runs a query and a condition on an SQLite
//   file between the menu key and the next prompt, once as it is and once
//   while another program holds the first line's database locked; with
//   --postgresql on private PostgreSQL servers through ODBC, the first
//   line's own server frozen (SIGSTOP) in the second pass.
// The open-file limit is raised here (the server inherits it), so that
// thousands of lines fit.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "BenchOptions.h"
#include "BenchServer.h"
#include "BenchWait.h"
#include "PromptReceivers.h"
#include "ReportTable.h"
#include "tests/support/DatabaseServer.h"

namespace {

const QString kScript = QStringLiteral(
    "[Connected]\r\nType=1\r\nNextModule=[Welcome]\r\n\r\n"
    "[Welcome]\r\nType=3\r\nNextModule=[Menu]\r\nisTextMsg=True\r\nTextToPlay=Welcome\r\n\r\n"
    "[Menu]\r\nType=4\r\nTimeOut=20\r\nOnDigit1=[Account]\r\nOnTimeOut=[End Call]\r\n"
    "isTextMsg=True\r\nTextToPlay=\r\n\r\n"
    "[Account]\r\nType=5\r\nMinLength=4\r\nMaxLength=4\r\nTimeOut=20\r\nOnSuccess=[End Call]\r\n"
    "OnTimeOut=[End Call]\r\nisTextMsg=True\r\nTextToPlay=Enter your account number\r\n\r\n"
    "[End Call]\r\nType=0\r\nisTextMsg=True\r\nTextToPlay=Goodbye\r\n");
// The same call with wave-file prompts (see writeWavePrompts): the menu a low
// tone, the prompt after its key a high one, so that a receiver tells them
// apart.
const QString kWaveScript = QStringLiteral(
    "[Connected]\r\nType=1\r\nNextModule=[Welcome]\r\n\r\n"
    "[Welcome]\r\nType=3\r\nNextModule=[Menu]\r\nisTextMsg=False\r\n"
    "FileName=@apppath[]/welcome.wav\r\n\r\n"
    "[Menu]\r\nType=4\r\nTimeOut=20\r\nOnDigit1=[Account]\r\nOnTimeOut=[End Call]\r\n"
    "isTextMsg=False\r\nFileName=@apppath[]/menu.wav\r\n\r\n"
    "[Account]\r\nType=5\r\nMinLength=4\r\nMaxLength=4\r\nTimeOut=20\r\nOnSuccess=[End Call]\r\n"
    "OnTimeOut=[End Call]\r\nisTextMsg=False\r\nFileName=@apppath[]/account.wav\r\n\r\n"
    "[End Call]\r\nType=0\r\nisTextMsg=False\r\nFileName=@apppath[]/goodbye.wav\r\n");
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

// The one account the database script looks up.
const QStringList kAccountsStatements = {
    QStringLiteral("CREATE TABLE Accounts (Id INTEGER, Owner TEXT)"),
    QStringLiteral("INSERT INTO Accounts VALUES (1, 'Ada')")};

// An SQLite file with the accounts.
void writeAccounts(const QString& path) {
  {
    auto db = QSqlDatabase::addDatabase("QSQLITE", "bench-accounts");
    db.setDatabaseName(path);
    db.open();
    QSqlQuery q(db);
    for (const QString& statement : kAccountsStatements) q.exec(statement);
  }
  QSqlDatabase::removeDatabase("bench-accounts");
}

qint64 cpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
  return fields.value(11).toLongLong() + fields.value(12).toLongLong();  // utime + stime
}

double cpuMs(qint64 ticks) { return ticks * 1000.0 / sysconf(_SC_CLK_TCK); }

// A field of /proc/<pid>/status in kB, e.g. "VmHWM:" (peak memory).
qint64 procStatusKb(qint64 pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ')[0].toLongLong();
  return -1;
}

qint64 openFiles(qint64 pid) {
  return QDir(QStringLiteral("/proc/%1/fd").arg(pid))
      .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
      .size();
}

// Every line has a SIP socket and each call an RTP socket and a receiver:
// thousands of lines need more than the usual 1024 open files.
void raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0)
    std::printf("open-file limit: %llu\n", (unsigned long long)limit.rlim_cur);
}

void waitIdle(int milliseconds) {
  benchWaitFor([] { return false; }, milliseconds);
}

// A tone of the given length and pitch as a 16 kHz mono 16-bit wave file, so
// that playing it takes decoding and resampling.
void writeWaveTone(const QString& path, double seconds, double hertz) {
  constexpr int kRate = 16000;
  const qint32 samples = qint32(seconds * kRate);
  QByteArray data(samples * 2, Qt::Uninitialized);
  for (qint32 i = 0; i < samples; ++i)
    qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * hertz * i / kRate)),
                            data.data() + 2 * i);
  QByteArray header(44, 0);
  char* h = header.data();
  std::memcpy(h, "RIFF", 4);
  qToLittleEndian<quint32>(36 + data.size(), h + 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  qToLittleEndian<quint32>(16, h + 16);
  qToLittleEndian<quint16>(1, h + 20);  // PCM
  qToLittleEndian<quint16>(1, h + 22);  // mono
  qToLittleEndian<quint32>(kRate, h + 24);
  qToLittleEndian<quint32>(kRate * 2, h + 28);
  qToLittleEndian<quint16>(2, h + 32);
  qToLittleEndian<quint16>(16, h + 34);
  std::memcpy(h + 36, "data", 4);
  qToLittleEndian<quint32>(data.size(), h + 40);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(header + data);
}

void writeWavePrompts(const BenchServer& server) {
  writeWaveTone(server.filePath(QStringLiteral("welcome.wav")), 0.5, 400);
  writeWaveTone(server.filePath(QStringLiteral("menu.wav")), 3, 400);
  writeWaveTone(server.filePath(QStringLiteral("account.wav")), 3, 1000);
  writeWaveTone(server.filePath(QStringLiteral("goodbye.wav")), 1, 400);
}

QString loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(" / "));
}

QString figure(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("-");
  if (std::isinf(value)) return QStringLiteral("never");
  return QString::number(value, 'f', decimals);
}

QString percentiles(const QList<double>& values, std::initializer_list<double> percents,
                    int decimals) {
  QStringList figures;
  for (double percent : percents)
    figures << figure(PromptReceivers::percentile(values, percent), decimals);
  return figures.join(QStringLiteral(" / "));
}

QString share(qint64 part, qint64 whole, int decimals) {
  return whole > 0 ? QString::number(double(part) / whole, 'f', decimals) : QStringLiteral("-");
}

// Exit codes by how many sipps ended with each ("6 x 0", "5 x 0, 1 x 1").
QString exitCodes(const QList<int>& codes) {
  QMap<int, int> counts;
  for (int code : codes) ++counts[code];
  QStringList parts;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    parts << QStringLiteral("%1 x %2").arg(it.value()).arg(it.key());
  return parts.join(QStringLiteral(", "));
}

// The server's CPU rate while its lines wait, before any call.
double idleCpuMsPerSecond(qint64 pid) {
  waitIdle(1000);  // let start-up work settle
  const qint64 before = cpuTicks(pid);
  QElapsedTimer wall;
  wall.start();
  waitIdle(2000);
  return cpuMs(cpuTicks(pid) - before) * 1000.0 / wall.elapsed();
}

// One run of N simultaneous calls on a new server; its figures go into the
// table's column `column` and, as it ends, onto one line of their own.
void runCalls(int lines, const BenchOptions& options, const QString& column, ReportTable* table) {
  auto set = [&](const char* row, const QString& value) {
    table->set(column, QString::fromUtf8(row), value);
  };
  set("load average 1 / 5 / 15 min, at start", loadAverage());
  BenchServer server(lines, options, options.textPrompts ? kScript : kWaveScript);
  if (!options.textPrompts) writeWavePrompts(server);
  set("lines listening after, ms",
      server.isReady() ? QString::number(server.startupMs()) : QStringLiteral("not all"));
  const double idleRate = idleCpuMsPerSecond(server.pid());
  const qint64 cpuBefore = cpuTicks(server.pid());
  PromptReceivers receivers(options.receiverPort, lines,
                            options.textPrompts ? PromptReceivers::NextPrompt::AnySound
                                                : PromptReceivers::NextPrompt::HighTone);
  QElapsedTimer wall;
  wall.start();
  const SippFleet::Result sipp = server.placeCalls(1);
  const QList<QString> flows = server.flowPaths();
  const double seconds = wall.elapsed() / 1000.0;
  const double cpu = cpuMs(cpuTicks(server.pid()) - cpuBefore);
  const qint64 peakKb = procStatusKb(server.pid(), "VmHWM:");
  const qint64 threads = procStatusKb(server.pid(), "Threads:");
  receivers.stop();
  const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
  const PromptReceivers::StreamFigures streams = receivers.streamFigures();
  const QList<double> answers = PromptReceivers::answerMs(sipp.logs);
  const QList<double> keys = receivers.keyToPromptMs();

  set("calls placed / peak simultaneous",
      QStringLiteral("%1 / %2").arg(lines).arg(streams.peakStreams));
  set("calls completed (call-log rows)", QString::number(flows.size()));
  set("calls with every digit right", QString::number(complete));
  set("sipp processes: exit codes", exitCodes(sipp.exitCodes));
  set("frames sent per frame due", share(streams.received, streams.due, 3));
  set("late frames (> 20 ms after due), count / share",
      QStringLiteral("%1 / %2 %")
          .arg(streams.late)
          .arg(figure(streams.received ? 100.0 * streams.late / streams.received : NAN, 2)));
  set("RTP gap p99 / p99.9 / worst, ms", percentiles(streams.gapsMs, {99, 99.9, 100}, 1));
  const qsizetype neverHeard =
      std::count_if(keys.begin(), keys.end(), [](double ms) { return std::isinf(ms); });
  set("key to next prompt median / p99, ms (keys sent, prompts never heard)",
      percentiles(keys, {50, 99}, 1) +
          QStringLiteral(" (%1, %2)").arg(keys.size()).arg(neverHeard));
  set("INVITE to 200 OK median / p99, ms", percentiles(answers, {50, 99}, 2));
  set("CPU per call, idle subtracted, ms",
      figure((cpu - idleRate * seconds) / std::max(1, lines), 2));
  set("CPU idle, ms/s / in the run, ms",
      QStringLiteral("%1 / %2").arg(figure(idleRate, 1), figure(cpu, 0)));
  set("peak RSS of the server (VmHWM), MB", figure(peakKb / 1024.0, 1));
  set("server threads", QString::number(threads));
  set("packets lost on the way / dropped at receivers",
      QStringLiteral("%1 / %2").arg(streams.lostOnWay).arg(streams.dropped));
  set("sipp CPU all, ms / busiest, % of a core",
      QStringLiteral("%1 / %2").arg(figure(sipp.cpuMs, 0), figure(100 * sipp.busiestCpuShare, 0)));
  set("calls' wall time, s", figure(seconds, 1));
  if (receivers.bindFailures() > 0)
    set("receiver ports taken by others", QString::number(receivers.bindFailures()));

  std::printf(
      "N=%d (%s): rows %lld, digits right %d, frames per due %s, late %lld, gap p99 %s ms, "
      "key to prompt p99 %s ms, INVITE to 200 OK p99 %s ms, CPU %.2f ms per call, peak %.1f MB\n",
      lines, qPrintable(column), (long long)flows.size(), complete,
      qPrintable(share(streams.received, streams.due, 3)), (long long)streams.late,
      qPrintable(figure(PromptReceivers::percentile(streams.gapsMs, 99), 1)),
      qPrintable(figure(PromptReceivers::percentile(keys, 99), 1)),
      qPrintable(figure(PromptReceivers::percentile(answers, 99), 2)),
      (cpu - idleRate * seconds) / std::max(1, lines), peakKb / 1024.0);
  std::fflush(stdout);
}

// N lines waiting for calls: what they cost while nothing happens.
void runIdle(int lines, const BenchOptions& options, qint64 oneLineKb) {
  BenchServer server(lines, options, kScript);
  if (!server.isReady()) std::printf("N=%d: not every line came up\n", lines);
  waitIdle(2000);  // let start-up work settle
  const qint64 before = cpuTicks(server.pid());
  QElapsedTimer wall;
  wall.start();
  waitIdle(options.idleSeconds * 1000);
  const double cpuPerSecond = cpuMs(cpuTicks(server.pid()) - before) * 1000.0 / wall.elapsed();
  const qint64 residentKb = procStatusKb(server.pid(), "VmRSS:");
  std::printf("idle N=%d: CPU %.2f ms/s, resident %.1f MB (%.1f kB per line", lines, cpuPerSecond,
              residentKb / 1024.0, double(residentKb) / lines);
  if (oneLineKb > 0 && lines > 1)
    std::printf(", %.1f kB per line above a server of one line",
                double(residentKb - oneLineKb) / (lines - 1));
  std::printf("), threads %lld, open files %lld\n", procStatusKb(server.pid(), "Threads:"),
              openFiles(server.pid()));
  std::fflush(stdout);
}

// N lines started at once, as a console starts its ports: how long until
// every line listens, and what the started server holds.
void runStartup(int lines, const BenchOptions& options, qint64 oneLineKb,
                ReportTable* table = nullptr) {
  const QString load = loadAverage();
  BenchServer server(lines, options, kScript);
  const qint64 residentKb = procStatusKb(server.pid(), "VmRSS:");
  std::printf("startup N=%d: %s in %lld ms, resident %.1f MB", lines,
              server.isReady() ? "every line listening" : "NOT every line came up",
              (long long)server.startupMs(), residentKb / 1024.0);
  if (oneLineKb > 0 && lines > 1)
    std::printf(" (%.1f kB per line above a server of one line)",
                double(residentKb - oneLineKb) / (lines - 1));
  std::printf("\n");
  std::fflush(stdout);
  if (table == nullptr) return;
  const QString column = QStringLiteral("%1 lines").arg(lines);
  table->set(column, QStringLiteral("load average 1 / 5 / 15 min, at start"), load);
  table->set(column, QStringLiteral("every line listening after, ms"),
             server.isReady() ? QString::number(server.startupMs()) : QStringLiteral("not all"));
  table->set(column, QStringLiteral("resident after start, MB"), figure(residentKb / 1024.0, 1));
  if (oneLineKb > 0 && lines > 1)
    table->set(column, QStringLiteral("idle memory per line above a one-line server, kB"),
               figure(double(residentKb - oneLineKb) / (lines - 1), 1));
}

qint64 oneLineResidentKb(const BenchOptions& options) {
  BenchServer server(1, options, kScript);
  waitIdle(1000);
  return procStatusKb(server.pid(), "VmRSS:");
}

void soak(int rounds, int lines, const BenchOptions& options) {
  BenchServer server(lines, options, kScript);
  PromptReceivers receivers(options.receiverPort, lines);
  std::printf("round | calls | complete | sipp | resident | open files | threads\n");
  for (int round = 1; round <= rounds; ++round) {
    const SippFleet::Result sipp = server.placeCalls(round);
    const QList<QString> flows = server.flowPaths();
    const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
    std::printf("%5d | %5lld | %8d | %4s | %5lld kB | %10lld | %7lld\n", round,
                (long long)flows.size(), complete, qPrintable(exitCodes(sipp.exitCodes)),
                procStatusKb(server.pid(), "VmRSS:"), openFiles(server.pid()),
                procStatusKb(server.pid(), "Threads:"));
    std::fflush(stdout);
  }
}

// Prints the figures of one pass of the database benchmark.
void reportDatabasePass(int calls, const char* held, const SippFleet::Result& sipp,
                        const QList<QString>& flows, const QList<double>& latencies) {
  std::printf(
      "N=%d, query and condition per call%s: sipp exit codes %s, complete flow paths %lld of %lld; "
      "key to next prompt (%lld calls): median %.1f ms, p95 %.1f ms, p99 %.1f ms, worst %.1f "
      "ms\n",
      calls, held, qPrintable(exitCodes(sipp.exitCodes)),
      (long long)std::count(flows.begin(), flows.end(), kExpectedDatabaseFlow),
      (long long)flows.size(), (long long)latencies.size(),
      PromptReceivers::percentile(latencies, 50), PromptReceivers::percentile(latencies, 95),
      PromptReceivers::percentile(latencies, 99), PromptReceivers::percentile(latencies, 100));
  std::fflush(stdout);
}

// The first line's calls wait for a held database and are left out of the
// figures.
QSet<quint16> heldReceivers(bool held, const BenchOptions& options) {
  return held ? QSet<quint16>{options.receiverPort} : QSet<quint16>{};
}

// Key to next prompt with a query and a condition on every call on SQLite
// files: free, or while the first line's own database is held locked by
// another connection (that line waits and fails; the others are measured).
void runSqlitePass(int calls, const BenchOptions& options, bool locked) {
  const QString script = kDatabaseScript.arg("%APP%/Accounts.db");
  BenchServer server(calls, options, script,
                     locked ? kDatabaseScript.arg("%APP%/Locked.db") : QString());
  writeAccounts(server.filePath("Accounts.db"));
  writeAccounts(server.filePath("Locked.db"));
  auto holder = QSqlDatabase::addDatabase("QSQLITE", "bench-lock");
  holder.setDatabaseName(server.filePath("Locked.db"));
  holder.open();
  QSqlQuery lock(holder);
  if (locked) lock.exec("BEGIN EXCLUSIVE");
  PromptReceivers receivers(options.receiverPort, calls);
  const SippFleet::Result sipp = server.placeCalls(1);
  if (locked) lock.exec("COMMIT");
  lock.finish();
  holder.close();
  const QList<QString> flows = server.flowPaths();
  receivers.stop();
  reportDatabasePass(calls, locked ? ", first line's database locked" : "", sipp, flows,
                     receivers.keyToPromptMs(heldReceivers(locked, options)));
  holder = QSqlDatabase();
  QSqlDatabase::removeDatabase("bench-lock");
}

// The accounts on a private PostgreSQL server; false (and why, printed) when
// the server did not start or took no data.
bool fillAccounts(const testenv::DatabaseServer& server) {
  if (!server.started()) {
    std::printf("PostgreSQL did not start: %s\n", qPrintable(server.failure()));
    return false;
  }
  QString error;
  if (!server.execute(kAccountsStatements.join(";\n") + ";", &error)) {
    std::printf("PostgreSQL: %s\n", qPrintable(error));
    return false;
  }
  return true;
}

// The same on private PostgreSQL servers through ODBC: every line's accounts
// on one server; when held, the first line's on a server of its own, frozen
// (SIGSTOP) for the whole pass, so that line waits until its time-out while
// the others are measured.
void runPostgreSqlPass(int calls, const BenchOptions& options, bool frozen) {
  QElapsedTimer starting;
  starting.start();
  testenv::DatabaseServer shared(testenv::DatabaseServer::Kind::PostgreSql);
  std::printf("PostgreSQL server up in %lld ms\n", (long long)starting.elapsed());
  if (!fillAccounts(shared)) return;
  std::optional<testenv::DatabaseServer> own;
  if (frozen) {
    own.emplace(testenv::DatabaseServer::Kind::PostgreSql);
    if (!fillAccounts(*own)) return;
  }
  BenchServer server(calls, options, kDatabaseScript.arg(shared.odbcConnectionString()),
                     own ? kDatabaseScript.arg(own->odbcConnectionString()) : QString());
  PromptReceivers receivers(options.receiverPort, calls);
  if (own) own->freeze();
  const SippFleet::Result sipp = server.placeCalls(1);
  if (own) own->thaw();
  const QList<QString> flows = server.flowPaths();
  receivers.stop();
  reportDatabasePass(
      calls, frozen ? ", on PostgreSQL, first line's server frozen" : ", on PostgreSQL", sipp,
      flows, receivers.keyToPromptMs(heldReceivers(frozen, options)));
}

void runDatabase(int calls, const BenchOptions& options) {
  for (const bool held : {false, true}) {
    if (options.postgresql)
      runPostgreSqlPass(calls, options, held);
    else
      runSqlitePass(calls, options, held);
  }
}

// The calls runs, then the start-ups, then their two tables.
void runReport(const BenchOptions& options) {
  std::printf("server: %s\n", qPrintable(options.serverProgram));
  std::fflush(stdout);
  ReportTable calls;
  for (int lines : std::as_const(options.lineCounts))
    for (int round = 1; round <= options.rounds; ++round)
      runCalls(lines, options, QStringLiteral("%1 #%2").arg(lines).arg(round), &calls);
  ReportTable startups;
  if (!options.startupCounts.isEmpty()) {
    const qint64 oneLineKb = oneLineResidentKb(options);
    for (int lines : std::as_const(options.startupCounts))
      runStartup(lines, options, oneLineKb, &startups);
  }
  std::printf("\nN simultaneous calls, one line each (columns: N #round)\n\n");
  calls.print(stdout);
  if (!startups.isEmpty()) {
    std::printf("\nStart-up of N idle lines\n\n");
    startups.print(stdout);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  BenchOptions options;
  QString error;
  if (!options.parse(app.arguments(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  raiseOpenFileLimit();
  switch (options.mode) {
    case BenchOptions::Mode::Soak:
      soak(options.soakRounds, options.lineCounts.first(), options);
      break;
    case BenchOptions::Mode::Idle: {
      const qint64 oneLineKb = oneLineResidentKb(options);
      for (int lines : std::as_const(options.lineCounts)) runIdle(lines, options, oneLineKb);
      break;
    }
    case BenchOptions::Mode::Startup: {
      const qint64 oneLineKb = oneLineResidentKb(options);
      std::printf("startup N=1: resident %.1f MB\n", oneLineKb / 1024.0);
      for (int lines : std::as_const(options.lineCounts)) runStartup(lines, options, oneLineKb);
      break;
    }
    case BenchOptions::Mode::Database:
      for (int lines : std::as_const(options.lineCounts)) runDatabase(lines, options);
      break;
    case BenchOptions::Mode::Calls:
      runReport(options);
      break;
  }
  return 0;
}
