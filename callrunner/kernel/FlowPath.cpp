/*
 * Starts a flow-path entry, with a separator before every entry but the first.
 */
#include "FlowPath.h"

void FlowPath::beginEntry(QString& path, const QString& moduleName) {
  if (!path.isEmpty()) path += QLatin1String(kSeparator);
  path += moduleName;
}
