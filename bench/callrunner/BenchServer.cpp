#include "BenchServer.h"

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
  server_.start(QStringLiteral(IVR_APP_DIR "/callrunner"), {"--socket", socket});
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
  benchWaitFor([&] { return waiting_ == lines; }, 60000 + 60 * lines);
  startupMs_ = starting.elapsed();
}

BenchServer::~BenchServer() {
  client_.disconnectFromServer();
  benchWaitFor([&] { return server_.state() == QProcess::NotRunning; }, 60000);
  if (server_.state() != QProcess::NotRunning) server_.kill();
  server_.waitForFinished();
}

QString BenchServer::sippLog(int round) const {
  return app_.filePath(QStringLiteral("sipp-%1.log").arg(round));
}

int BenchServer::placeCalls(const QString& sippLog) {
  QProcess sipp;
  sipp.setProcessChannelMode(QProcess::MergedChannels);
  sipp.setStandardOutputFile(QProcess::nullDevice());
  sipp.setWorkingDirectory(app_.path());
  const QString timeout = QString::number(180 + lines_ / options_.callRate);
  sipp.start("timeout", {timeout,
                         "sipp",
                         "-sf",
                         QStringLiteral(SOURCE_SCENARIO),
                         "-inf",
                         app_.filePath("ports.csv"),
                         "-i",
                         "127.0.0.1",
                         "-mi",
                         "127.0.0.1",
                         "-p",
                         QString::number(options_.sippPort),
                         "-mp",
                         QString::number(options_.sippMediaPort),
                         "-cp",
                         QString::number(options_.sippControlPort),
                         "-m",
                         QString::number(lines_),
                         "-l",
                         QString::number(lines_),
                         "-r",
                         QString::number(options_.callRate),
                         "-nostdin",
                         "-trace_logs",
                         "-log_file",
                         sippLog,
                         QStringLiteral("127.0.0.1:%1").arg(options_.sipPort)});
  benchWaitFor([&] { return sipp.state() == QProcess::NotRunning; }, (timeout.toInt() + 20) * 1000);
  callsPlaced_ += lines_;
  benchWaitFor([&] { return flowPaths().size() >= callsPlaced_; }, 30000);
  return sipp.exitCode();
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
  const int rtpLast = options_.rtpPort + 4 * lines_ - 1;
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
  QFile inj(app_.filePath("ports.csv"));
  inj.open(QIODevice::WriteOnly);
  inj.write("SEQUENTIAL\n");
  for (int i = 0; i < lines_; ++i)
    inj.write(QByteArray::number(options_.sipPort + i) + ";" +
              QByteArray::number(options_.receiverPort + i) + "\n");
}
