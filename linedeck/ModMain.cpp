#include "ModMain.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "CallServerLink.h"
#include "ConsoleInstance.h"
#include "FrmSplash.h"
#include "frmAppMain.h"
#include "lineconf/clsLog.h"

namespace linedeck {
namespace {

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

}  // namespace

int ModMain::Main(const QStringList& arguments) {
  const QString socketPath = CallServerLink::configuredSocketPath();
  const QString commandLine = commandLineText(arguments);
  // One console per user: a console already running takes this start's
  // command line, and this one ends before it starts a server, logs or
  // loads (and so later saves) the settings.
  ConsoleInstance instance(ConsoleInstance::socketPathBeside(socketPath));
  switch (instance.claim(commandLineForRunningConsole(commandLine))) {
    case ConsoleInstance::Claim::HandedOver:
      return 0;
    case ConsoleInstance::Claim::Failed:
      std::fprintf(stderr, "linedeck: %s\n", qPrintable(instance.errorString()));
      return 1;
    case ConsoleInstance::Claim::First:
      break;
  }

  log(QStringLiteral("Main Before Execute Callrunner"));
  // Nothing needs registering here; the call server is started right away
  // and the console connects to it when it creates the first line.
  const qint64 server = CallServerLink::startServerProgram(socketPath);
  log(QStringLiteral("Main After Execute Callrunner"));

  log(QStringLiteral("Main After Check Command Line"));

  log(QStringLiteral("Main Before Show Splash"));
  auto splash = std::make_unique<FrmSplash>();
  splash->show();
  log(QStringLiteral("Main After Show Splash"));
  splash->raise();

  log(QStringLiteral("Main Before Show Main Form"));
  auto link = std::make_unique<CallServerLink>(socketPath, true);
  link->adoptStartedServer(server);
  auto window = std::make_unique<frmAppMain>(std::move(link));
  // Connected first: a start may come while the first start's wizard is up.
  QObject::connect(&instance, &ConsoleInstance::commandLineReceived, window.get(),
                   &frmAppMain::TakeCommandLine);
  // Without a call server the console is of no use: it ends with a failure
  // status, for a service manager to start it (and so its server) again.
  QObject::connect(window.get(), &frmAppMain::gaveUpOnCallServer, qApp, [](int exitStatus) {
    std::fprintf(stderr, "linedeck: the call server could not be started again; ending\n");
    QCoreApplication::exit(exitStatus);
  });
  window->ShowMe(commandLine);
  log(QStringLiteral("Main After Show Main Form"));

  splash->raise();
  log(QStringLiteral("Main Before Unload Splash"));
  splash->close();
  splash.reset();
  log(QStringLiteral("Main After Unload Splash"));
  return QApplication::exec();
}

QString ModMain::commandLineText(const QStringList& arguments) {
  return arguments.mid(1).join(QLatin1Char(' '));
}

QString ModMain::commandLineForRunningConsole(const QString& commandLine) {
  const QFileInfo file(commandLine);
  if (commandLine.isEmpty() || !file.isRelative() || !file.exists()) return commandLine;
  return QDir::cleanPath(file.absoluteFilePath());
}

}  // namespace linedeck
