#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace flowcore {

class clsModules;

// The links of a module: which properties they are (each kind's, in its
// fixed order, as its description in ModuleKinds names them) and how their
// values name a module. Opening a script, renaming and deleting a module,
// the dialogs and the interpreter's choice of the next module use it.
class ModuleLinks {
 public:
  static QStringList linkProperties(int moduleType);

  // The digit menu's link for a caller's key; "" for a key without one.
  static QString keyLink(QChar key);

  // "[" + name + "]", the form a link value names its target in.
  static QString linkValue(const QString& moduleName) {
    return QLatin1Char('[') + moduleName + QLatin1Char(']');
  }

  // True when the link value names that module (letter case ignored, as the
  // script's keys are).
  static bool names(const QString& linkValue, const QString& moduleName);

  // The node's link value of that property, or "" when it has none.
  static QString value(const clsModules& node, const QString& property);
  static void setValue(clsModules& node, const QString& property, const QString& value);

  // Every link of the node that names oldName is made to name newName;
  // returns how many changed.
  static int retarget(clsModules& node, const QString& oldName, const QString& newName);
};

}  // namespace flowcore
