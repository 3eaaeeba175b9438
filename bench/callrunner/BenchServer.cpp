/*
 * Runs one call server for a benchmark. The constructor writes the line settings and scripts into
 * a temporary folder, starts the program with its output discarded and connects over a local
 * socket. It then creates every line and waits until each one reports it is waiting. placeCalls
 * drives a SippFleet against the lines and waits for the call log to catch up, and flowPaths reads
 * that log. The destructor disconnects and gives the process a minute to end before killing it.
 */
#include "BenchServer.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "BenchWait.h"
#include "platform/remote/RemoteLine.h"

BenchServer::BenchServer(int lines, const BenchOptions& options, const QString& script,
                         const QString& firstLineScript)
    : lines_(lines), options_(options) {
  writeFiles(script, firstLineScript.isEmpty() ? script : firstLineScript);
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("VEXAIVRS_APP_DIR", app_.path());
  server_.setProcessEnvironment(env);
  server_.setStandardOutputFile(QProcess::nullDevice());
  server_.setStandardErrorFile(QProcess::nullDevice());
  const QString socket = app_.filePath("cr.sock");
  QElapsedTimer starting;
  starting.start();
  server_.setChildProcessModifier([] { ::setsid(); });
  server_.start(options.serverProgram, {"--socket", socket});
  server_.waitForStarted();
  client_.connectToServer(socket);
  benchWaitFor([&] { return client_.isConnected(); }, 10000);
  for (int i = 0; i < lines; ++i) {
    auto* line = client_.createLine(i + 1);
    QObject::connect(line, &remote::RemoteLine::cellWritten,
                     [this](int, int column, const QString& t) {
                       if (column == 2 && t == "Waiting for call ....") ++waiting_;
                     });
    line->setSettings({1, 0, 100, 0});  // answered at the first ring
    line->InitTAPI(QStringLiteral("L%1").arg(i + 1), i + 1, app_.path(),
                   app_.filePath(i == 0 ? "First.qvs" : "Bench.qvs"));
  }
  // The wait grows with the line count: 1000 lines get 120000 ms. startupMs_ is taken even if the
  // wait gave up, and isReady tells which.
  benchWaitFor([&] { return waiting_ == lines; }, 60000 + 60 * lines);
  startupMs_ = starting.elapsed();
}

BenchServer::~BenchServer() {
  client_.disconnectFromServer();
  benchWaitFor([&] { return server_.state() == QProcess::NotRunning; }, 60000);
  if (server_.state() != QProcess::NotRunning) server_.kill();
  server_.waitForFinished();
}

SippFleet::Result BenchServer::placeCalls(int round) {
  SippFleet fleet(app_.path(), lines_, options_);
  const SippFleet::Result result = fleet.run(round);
  // callsPlaced_ totals all rounds because the call log keeps earlier rows: with 50 lines, round 3
  // waits for 150 rows.
  callsPlaced_ += lines_;
  benchWaitFor([&] { return flowPaths().size() >= callsPlaced_; }, 30000);
  return result;
}

QList<QString> BenchServer::flowPaths() const {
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

void BenchServer::writeScript(const QString& name, QString text) {
  QFile file(app_.filePath(name));
  file.open(QIODevice::WriteOnly);
  file.write(text.replace("%APP%", app_.path()).toUtf8());
}

void BenchServer::writeFiles(const QString& script, const QString& firstLineScript) {
  // All lines share one RTP range, as a real installation's lines do.
  const int rtpLast = options_.rtpLast(lines_);
  QByteArray ini;
  for (int i = 0; i < lines_; ++i)
    ini += QStringLiteral("[Line%1]\nName=L%1\nSipPort=%2\nRtpPortMin=%3\nRtpPortMax=%4\n\n")
               .arg(i + 1)
               .arg(options_.sipPort + i)
               .arg(options_.rtpPort)
               .arg(rtpLast)
               .toUtf8();
  QFile f(app_.filePath("Lines.ini"));
  f.open(QIODevice::WriteOnly);
  f.write(ini);
  writeScript("Bench.qvs", script);
  writeScript("First.qvs", firstLineScript);
}
