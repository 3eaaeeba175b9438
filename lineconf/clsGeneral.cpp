#include "clsGeneral.h"

#include <QFileInfo>

#include "PathResolver.h"

namespace lineconf {

QString clsGeneral::ScriptExtension() { return QStringLiteral("qvs"); }

bool clsGeneral::IsFileExists(const QString& astrFilePath, const QString& baseFolder) {
  if (astrFilePath.isEmpty()) return false;
  return QFileInfo(PathResolver::resolve(astrFilePath, baseFolder)).isFile();
}

}  // namespace lineconf
