#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/properties/colProperty.h"

namespace flowcore {

// What every module class shares: the one bag its constructor fills (its own
// properties in their fixed order, then the common tail Description, Top,
// Left, Compact) and the typed access to it. Getters convert the stored value
// and throw FlowcoreError when it does not convert; setters store the value
// with their own type.
class ModuleObject {
 public:
  virtual ~ModuleObject() = default;
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;

  // The object's own bag, not a copy: values written through it are the
  // object's values.
  colProperty& Properties() { return bag_; }
  const colProperty& Properties() const { return bag_; }

  void setDescription(const QString& strDescription) {
    store(ModuleProperty::Description, strDescription);
  }
  QString Description() const { return readText(ModuleProperty::Description); }
  void setTop(qint32 lngTop) { store(ModuleProperty::Top, lngTop); }
  qint32 Top() const { return readLong(ModuleProperty::Top); }
  void setLeft(qint32 lngLeft) { store(ModuleProperty::Left, lngLeft); }
  qint32 Left() const { return readLong(ModuleProperty::Left); }
  void setCompact(bool blnCompact) { store(ModuleProperty::Compact, blnCompact); }
  bool Compact() const { return readFlag(ModuleProperty::Compact); }

  // A property as a constructor declares it: name, type code, start value.
  struct Declaration {
    QString name;
    int typeCode;
    QVariant start;
  };
  using Declarations = std::vector<Declaration>;

 protected:
  // Code 8, starts as the empty string.
  static Declaration text(const QString& name);
  // Code 11 with the given start.
  static Declaration flag(const QString& name, bool start);
  // A numeric code (2, 3 or 17); numbers start as the 16-bit integer 0.
  static Declaration number(const QString& name, int typeCode);

  // Adds the declared properties in order, then those that come before the
  // tail, then the common tail.
  explicit ModuleObject(const Declarations& ownProperties,
                        const Declarations& beforeTail = Declarations());

  template <typename T>
  void store(const QString& name, T value) {
    bag_.Item(name).setValue(QVariant::fromValue<T>(value));
  }
  QVariant readValue(const QString& name) const { return bag_.Item(name).Value(); }
  QString readText(const QString& name) const { return ValueConversion::toText(readValue(name)); }
  bool readFlag(const QString& name) const { return ValueConversion::toBoolean(readValue(name)); }
  quint8 readByte(const QString& name) const {
    return ValueConversion::toUnsignedByte(readValue(name));
  }
  qint16 readShort(const QString& name) const { return ValueConversion::toShort(readValue(name)); }
  qint32 readLong(const QString& name) const { return ValueConversion::toLong(readValue(name)); }

 private:
  colProperty bag_;
};

}  // namespace flowcore
