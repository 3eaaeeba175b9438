// Measures the call server (see --help):
// - calls: N lines and N simultaneous sipp calls through a script of menus
//   and prompts: calls completed, digits lost, CPU per call, peak memory,
//   INVITE to 200 OK, RTP gaps, key to the next prompt;
// - --idle: N lines and no call: CPU per second and memory per line;
// - --startup: N lines started: time until every line listens, memory after;
// - --soak ROUNDS: rounds of calls on one server, with what the server holds
//   after each round (memory, open files, threads);
// - --database: every call also runs a query and a condition on an SQLite
//   file between the menu key and the next prompt, once as it is and once
//   while another program holds the first line's database locked; with
//   --postgresql on private PostgreSQL servers through ODBC, the first
//   line's own server frozen (SIGSTOP) in the second pass.
// Every port is chosen on the command line; the open-file limit is raised
// here (the server inherits it), so that thousands of lines fit.
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <optional>

#include "BenchOptions.h"
#include "BenchServer.h"
#include "BenchWait.h"
#include "PromptReceivers.h"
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
// The same call with wave-file prompts (see writeWavePrompts).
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

// A 400 Hz tone of the given length as a 16 kHz mono 16-bit wave file, so
// that playing it takes decoding and resampling.
void writeWaveTone(const QString& path, double seconds) {
  constexpr int kRate = 16000;
  const qint32 samples = qint32(seconds * kRate);
  QByteArray data(samples * 2, Qt::Uninitialized);
  for (qint32 i = 0; i < samples; ++i)
    qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 400.0 * i / kRate)),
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
  writeWaveTone(server.filePath(QStringLiteral("welcome.wav")), 0.5);
  writeWaveTone(server.filePath(QStringLiteral("menu.wav")), 3);
  writeWaveTone(server.filePath(QStringLiteral("account.wav")), 3);
  writeWaveTone(server.filePath(QStringLiteral("goodbye.wav")), 1);
}

void runCalls(int lines, const BenchOptions& options) {
  BenchServer server(lines, options, options.wavePrompts ? kWaveScript : kScript);
  if (options.wavePrompts) writeWavePrompts(server);
  if (!server.isReady()) std::printf("N=%d: not every line came up\n", lines);
  const qint64 idleKb = procStatusKb(server.pid(), "VmRSS:");
  const qint64 cpuBefore = cpuTicks(server.pid());
  PromptReceivers receivers(options.receiverPort, lines);
  QElapsedTimer wall;
  wall.start();
  const int sippExit = server.placeCalls(server.sippLog(1));
  const QList<QString> flows = server.flowPaths();
  const double seconds = wall.elapsed() / 1000.0;
  const double cpu = cpuMs(cpuTicks(server.pid()) - cpuBefore);
  const qint64 peakKb = procStatusKb(server.pid(), "VmHWM:");
  const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
  receivers.stop();
  std::printf(
      "N=%d: sipp exit %d, rows %lld, complete flow paths %d (calls with lost digits %lld), "
      "CPU %.0f ms (%.2f ms per call), resident idle %.1f MB, peak %.1f MB (%.1f kB per call), "
      "threads %lld, wall %.1f s\n",
      lines, sippExit, (long long)flows.size(), complete, (long long)(flows.size() - complete), cpu,
      cpu / lines, idleKb / 1024.0, peakKb / 1024.0, double(peakKb) / lines,
      procStatusKb(server.pid(), "Threads:"), seconds);
  const QList<double> answers = PromptReceivers::answerMs(server.sippLog(1));
  std::printf(
      "N=%d: INVITE to 200 OK (%lld calls): median %.2f ms, p90 %.2f ms, p99 %.2f ms, "
      "worst %.2f ms\n",
      lines, (long long)answers.size(), PromptReceivers::percentile(answers, 50),
      PromptReceivers::percentile(answers, 90), PromptReceivers::percentile(answers, 99),
      PromptReceivers::percentile(answers, 100));
  const QList<double> gaps = receivers.packetGapsMs();
  std::printf("N=%d: RTP gaps (%lld): p99 %.1f ms, p99.9 %.1f ms, worst %.1f ms\n", lines,
              (long long)gaps.size(), PromptReceivers::percentile(gaps, 99),
              PromptReceivers::percentile(gaps, 99.9), PromptReceivers::percentile(gaps, 100));
  const QList<double> latencies = receivers.keyToPromptMs(server.sippLog(1));
  std::printf(
      "N=%d: key to first frame of the next prompt (%lld calls): median %.1f ms, p99 %.1f ms, "
      "worst %.1f ms\n",
      lines, (long long)latencies.size(), PromptReceivers::percentile(latencies, 50),
      PromptReceivers::percentile(latencies, 99), PromptReceivers::percentile(latencies, 100));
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
void runStartup(int lines, const BenchOptions& options, qint64 oneLineKb) {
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
    const int sippExit = server.placeCalls(server.sippLog(round));
    const QList<QString> flows = server.flowPaths();
    const int complete = int(std::count(flows.begin(), flows.end(), kExpectedFlow));
    std::printf("%5d | %5lld | %8d | %4d | %5lld kB | %10lld | %7lld\n", round,
                (long long)flows.size(), complete, sippExit, procStatusKb(server.pid(), "VmRSS:"),
                openFiles(server.pid()), procStatusKb(server.pid(), "Threads:"));
    std::fflush(stdout);
  }
}

// Prints the figures of one pass of the database benchmark.
void reportDatabasePass(int calls, const char* held, int sippExit, const QList<QString>& flows,
                        const QList<double>& latencies) {
  std::printf(
      "N=%d, query and condition per call%s: sipp exit %d, complete flow paths %lld of %lld; "
      "key to next prompt (%lld calls): median %.1f ms, p95 %.1f ms, p99 %.1f ms, worst %.1f "
      "ms\n",
      calls, held, sippExit,
      (long long)std::count(flows.begin(), flows.end(), kExpectedDatabaseFlow),
      (long long)flows.size(), (long long)latencies.size(),
      PromptReceivers::percentile(latencies, 50), PromptReceivers::percentile(latencies, 95),
      PromptReceivers::percentile(latencies, 99),
      PromptReceivers::percentile(latencies, 100));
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
  const int sippExit = server.placeCalls(server.sippLog(1));
  if (locked) lock.exec("COMMIT");
  lock.finish();
  holder.close();
  const QList<QString> flows = server.flowPaths();
  receivers.stop();
  reportDatabasePass(calls, locked ? ", first line's database locked" : "", sippExit, flows,
                     receivers.keyToPromptMs(server.sippLog(1), heldReceivers(locked, options)));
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
  const int sippExit = server.placeCalls(server.sippLog(1));
  if (own) own->thaw();
  const QList<QString> flows = server.flowPaths();
  receivers.stop();
  reportDatabasePass(
      calls, frozen ? ", on PostgreSQL, first line's server frozen" : ", on PostgreSQL", sippExit,
      flows, receivers.keyToPromptMs(server.sippLog(1), heldReceivers(frozen, options)));
}

void runDatabase(int calls, const BenchOptions& options) {
  for (const bool held : {false, true}) {
    if (options.postgresql)
      runPostgreSqlPass(calls, options, held);
    else
      runSqlitePass(calls, options, held);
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
      for (int lines : std::as_const(options.lineCounts)) runCalls(lines, options);
      break;
  }
  return 0;
}
