#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include "CallServer.h"
#include "RemoteSocketPath.h"
#include "clsLog.h"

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
  return app.exec();
}
