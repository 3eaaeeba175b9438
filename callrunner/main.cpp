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

}  // namespace

int main(int argc, char* argv[]) {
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
  log.setLog(QStringLiteral("Call Server Started"));
  QObject::connect(&server, &CallServer::finished, &app, [&log] {
    log.setLog(QStringLiteral("Call Server Stopped"));
    QCoreApplication::quit();
  });
  const int exitCode = app.exec();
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
