#include <QApplication>

#include "ModMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return linedeck::ModMain::Main(app.arguments());
}
