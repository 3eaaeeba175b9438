#pragma once

#include <QString>
#include <QVariant>

#include "flowcore/clsModules.h"

// Module properties read and written by name, as the interpreter reaches
// them on any module kind; a property the kind lacks raises a StepError.
class ModuleProperties {
 public:
  static QVariant value(const flowcore::clsModules& node, const QString& name);
  static QString text(const flowcore::clsModules& node, const QString& name);
  static qint32 number(const flowcore::clsModules& node, const QString& name);
  static bool flag(const flowcore::clsModules& node, const QString& name);
  static void set(const flowcore::clsModules& node, const QString& name, const QVariant& value);
};
