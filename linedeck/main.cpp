/*
 * Starts the Qt application, applies the interface font and window icon, then returns
 * ModMain::Main's result as the exit status.
 */
#include <QApplication>

#include "ConsoleIcon.h"
#include "ModMain.h"
#include "lineconf/InterfaceFont.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lineconf::InterfaceFont::apply();
  QApplication::setWindowIcon(linedeck::ConsoleIcon::icon());
  return linedeck::ModMain::Main(app.arguments());
}
