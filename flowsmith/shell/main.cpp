#include <QApplication>

#include "ModuleDialogRegistry.h"
#include "frmAppMain.h"
#include "modMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(frmAppMain::programTitle());
  QApplication::setApplicationVersion(QStringLiteral("0.1"));
  installModuleDialogs(ModuleDialogRegistry::instance());
  const auto window = modMain::Main(QApplication::arguments());
  return QApplication::exec();
}
