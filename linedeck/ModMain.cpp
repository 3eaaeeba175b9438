#include "ModMain.h"

#include <QApplication>
#include <memory>

#include "CallServerLink.h"
#include "FrmSplash.h"
#include "frmAppMain.h"
#include "lineconf/clsLog.h"

namespace linedeck {
namespace {

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

}  // namespace

int ModMain::Main(const QStringList& arguments) {
  log(QStringLiteral("Main Before Execute Callrunner"));
  // Nothing needs registering here; the call server is started right away
  // and the console connects to it when it creates the first line.
  const QString socketPath = CallServerLink::configuredSocketPath();
  const qint64 server = CallServerLink::startServerProgram(socketPath);
  log(QStringLiteral("Main After Execute Callrunner"));

  const QString commandLine = commandLineText(arguments);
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

}  // namespace linedeck
