#include "ApplicationFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace lineconf {

QString applicationFolder() {
  const QString fromEnvironment = qEnvironmentVariable("VEXAIVRS_APP_DIR");
  if (!fromEnvironment.isEmpty()) return QDir(fromEnvironment).absolutePath();
  return QCoreApplication::applicationDirPath();
}

}  // namespace lineconf
