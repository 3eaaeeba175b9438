#pragma once

#include <QString>
#include <QVariant>

#include "flowcore/properties/VexaProperty.h"

namespace flowcore {

class clsModules;

// A module node's properties by name, as the designer and the interpreter
// reach them on any module kind. Two forms: the required one throws
// FlowcoreError (MissingObject when the node has no module object,
// MissingProperty when its kind lacks the property, Conversion when the
// value does not convert); the defaulting one gives its fallback instead.
class PropertyReader {
 public:
  template <typename T>
  using Conversion = T (*)(const QVariant&);

  // Required form.
  static VexaProperty& require(const clsModules& node, const QString& name);
  template <typename T>
  static T read(const clsModules& node, const QString& name, Conversion<T> convert) {
    return convert(require(node, name).Value());
  }
  static QString text(const clsModules& node, const QString& name);
  static bool flag(const clsModules& node, const QString& name);
  // Read as the type the module's getter gives (a byte, a 16-bit or a
  // 32-bit integer), so a hand-edited value out of that range fails
  // instead of being cut short.
  static qint32 number(const clsModules& node, const QString& name);
  static void set(const clsModules& node, const QString& name, const QVariant& value);

  // Defaulting form.
  static VexaProperty* find(const clsModules& node, const QString& name);
  template <typename T>
  static T readOr(const clsModules& node, const QString& name, Conversion<T> convert, T fallback) {
    const VexaProperty* property = find(node, name);
    if (!property) return fallback;
    try {
      return convert(property->Value());
    } catch (const std::exception&) {
      return fallback;
    }
  }
  static QString textOr(const clsModules& node, const QString& name, const QString& fallback = {});
  static bool flagOr(const clsModules& node, const QString& name, bool fallback = false);
  // Sets the value when the kind has the property; false otherwise.
  static bool trySet(const clsModules& node, const QString& name, const QVariant& value);
};

}  // namespace flowcore
