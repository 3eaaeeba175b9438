/*
 * Holds the script extension and checks whether a file exists, with path matching left to
 * PathResolver.
 */
#include "clsGeneral.h"

#include "PathResolver.h"

namespace lineconf {

QString clsGeneral::ScriptExtension() { return QStringLiteral("qvs"); }

bool clsGeneral::IsFileExists(const QString& astrFilePath, const QString& baseFolder) {
  if (astrFilePath.isEmpty()) return false;
  return !PathResolver::resolveFile(astrFilePath, baseFolder).isEmpty();
}

}  // namespace lineconf
