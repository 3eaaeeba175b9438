#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdlib>

#include "callrunner/calllog/CallLogQueue.h"
#include "CallServer.h"
#include "callrunner/database/DatabaseWorker.h"
#include "lineconf/clsLog.h"
#include "platform/remote/RemoteSocketPath.h"

namespace {

// How long the server, stopping, waits for call-log rows and database work.
constexpr int kExitGraceMs = 10000;

// Every log line and call-log time is local time. With TZ unset the C
// library looks at /etc/localtime again (a stat) for each conversion, seven
// or more per call; naming the same file in TZ reads it once. A change of
// the machine's time zone is then seen at the server's next start.
void readLocalTimeZoneOnce() {
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
}

// A call's events write a score of log lines; written as they come, the
// writes took a fifth of the main thread under load. They are gathered and
// written once per turn of the event loop.
void writeLogLinesAfterEachTurn(QCoreApplication* app) {
  lineconf::clsLog::writeAfterEachTurn([app] {
    QMetaObject::invokeMethod(app, &lineconf::clsLog::flushWaitingLines, Qt::QueuedConnection);
  });
}

void writeLogLinesAtOnce() {
  lineconf::clsLog::writeAfterEachTurn({});
}

}  // namespace

int main(int argc, char* argv[]) {
  readLocalTimeZoneOnce();
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("callrunner"));

  QCommandLineParser options;
  options.setApplicationDescription(
      QStringLiteral("The call server: runs call-flow scripts on SIP lines."));
  options.addHelpOption();
  const QCommandLineOption socketOption(QStringLiteral("socket"),
                                        QStringLiteral("Listen on this local socket path."),
                                        QStringLiteral("path"), remote::remoteDefaultSocketPath());
  options.addOption(socketOption);
  options.process(app);

  lineconf::clsLog& log = lineconf::clsLog::instance();
  CallServer server;
  if (!server.listen(options.value(socketOption))) {
    log.setLog(QStringLiteral("<<Error>> Call Server :: Error :: 0 : ") + server.errorString());
    return 1;
  }
  writeLogLinesAfterEachTurn(&app);
  log.setLog(QStringLiteral("Call Server Started"));
  QObject::connect(&server, &CallServer::finished, &app, [&log] {
    log.setLog(QStringLiteral("Call Server Stopped"));
    QCoreApplication::quit();
  });
  const int exitCode = app.exec();
  writeLogLinesAtOnce();
  // Rows of calls that ended last are written, and database work still
  // running ends, before the database drivers go.
  CallLogQueue::finish(kExitGraceMs);
  if (!DatabaseWorker::finish(kExitGraceMs)) {
    // Work stuck in a database that stopped answering must not meet its
    // driver being taken down under it: the process ends here, at once.
    log.setLog(QStringLiteral("Call Server :: Left database work that did not end"));
    std::_Exit(exitCode);
  }
  return exitCode;
}
