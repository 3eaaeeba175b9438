#pragma once

#include <QString>
#include <QStringList>

namespace flowcore {
class clsModules;
}

// The link properties of each module kind, in their fixed order. One table
// serves opening a script, renaming a module, deleting one and the dialogs.
class ModuleLinks {
 public:
  static QStringList linkProperties(int moduleType);

  // "[" + name + "]", the form a link value names its target in.
  static QString linkValue(const QString& moduleName) {
    return QLatin1Char('[') + moduleName + QLatin1Char(']');
  }

  // True when the link value names that module (letter case ignored, as the
  // script's keys are).
  static bool names(const QString& linkValue, const QString& moduleName);

  // The node's link value of that property, or "" when it has none.
  static QString value(const flowcore::clsModules& node, const QString& property);
  static void setValue(flowcore::clsModules& node, const QString& property, const QString& value);

  // Every link of the node that names oldName is made to name newName;
  // returns how many changed.
  static int retarget(flowcore::clsModules& node, const QString& oldName, const QString& newName);
};
