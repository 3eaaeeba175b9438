/*
 * Builds the main window while the splash is showing. The splash is shown without blocking, so
 * construction goes on, and it closes once the window has opened any command-line script.
 */
#include "modMain.h"

#include "frmAppMain.h"
#include "frmSplash.h"
#include "lineconf/clsGeneral.h"

QString modMain::scriptPathFrom(const QStringList& arguments) {
  // Arguments split at spaces are joined again, so "my" and "script.qvs" give "my script.qvs".
  const QString path = arguments.mid(1).join(QLatin1Char(' '));
  return !path.isEmpty() && lineconf::clsGeneral::IsFileExists(path) ? path : QString();
}

std::unique_ptr<frmAppMain> modMain::Main(const QStringList& arguments) {
  frmSplash splash;
  splash.show();
  const QString path = scriptPathFrom(arguments);
  auto window = std::make_unique<frmAppMain>();
  window->OpenWith(path);
  splash.close();
  return window;
}
