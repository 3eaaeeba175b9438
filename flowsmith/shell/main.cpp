/*
 * Starts the designer: it sets the application name and version, which the splash text reads,
 * applies the interface font, registers the module dialogs, and then lets modMain build the main
 * window before the event loop runs.
 */
#include <QApplication>

#include "ModuleDialogRegistry.h"
#include "TerminationSignals.h"
#include "frmAppMain.h"
#include "lineconf/InterfaceFont.h"
#include "modMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(frmAppMain::programTitle());
  QApplication::setApplicationVersion(QStringLiteral("0.1"));
  lineconf::InterfaceFont::apply();
  installModuleDialogs(ModuleDialogRegistry::instance());
  // The main window is owned here, so it lives until exec returns.
  const auto window = modMain::Main(QApplication::arguments());
  // Asked to stop, the designer closes as File > Exit does.
  if (auto* termination = TerminationSignals::install(&application))
    QObject::connect(termination, &TerminationSignals::requested, window.get(), &QWidget::close);
  return QApplication::exec();
}
