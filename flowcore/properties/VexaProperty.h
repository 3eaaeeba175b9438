#pragma once

#include <QString>
#include <QVariant>

namespace flowcore {

// One named, tagged value of a property bag. The value keeps the tag it was
// given (an invalid QVariant is "empty"); PropType only records the type the
// property was declared with and is never used to convert the value.
class VexaProperty {
 public:
  VexaProperty() = default;
  VexaProperty(const QString& name, quint8 propType, const QVariant& value);

  const QString& Name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  const QVariant& Value() const { return value_; }
  void setValue(const QVariant& value) { value_ = value; }

  quint8 PropType() const { return propType_; }
  void setPropType(quint8 propType) { propType_ = propType; }

 private:
  QString name_;
  QVariant value_;
  quint8 propType_ = 0;
};

}  // namespace flowcore
