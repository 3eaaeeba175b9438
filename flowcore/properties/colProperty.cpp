/*
 * Finds items by case-insensitive name or by 1-based position, and adds or removes them in the
 * bag's vector. Every Item and RemoveProperty call goes through checkedIndexOf or checkedPosition,
 * which turn a miss into a MissingProperty FlowcoreError. indexOf answers -1 instead, for the
 * callers that test first.
 */
#include "colProperty.h"

#include "flowcore/FlowcoreError.h"

namespace flowcore {

// Scans linearly and returns the 0-based index of the first match, or -1 when there is none.
int colProperty::indexOf(QStringView name) const {
  // Bags are small; comparing lengths first keeps the scan cheap.
  for (size_t i = 0; i < items_.size(); ++i) {
    const QString& candidate = items_[i].Name();
    if (candidate.size() == name.size() && candidate.compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

int colProperty::checkedIndexOf(const QString& name) const {
  const int index = indexOf(name);
  if (index < 0)
    throw FlowcoreError(FlowcoreError::Kind::MissingProperty,
                        QStringLiteral("No property named \"%1\"").arg(name));
  return index;
}

// For example, with three items position 3 maps to index 2, while positions 0 and 4 throw.
int colProperty::checkedPosition(int position) const {
  if (position < 1 || position > Count())
    throw FlowcoreError(FlowcoreError::Kind::MissingProperty,
                        QStringLiteral("No property at position %1").arg(position));
  return position - 1;
}

VexaProperty& colProperty::Item(const QString& name) { return items_[checkedIndexOf(name)]; }

const VexaProperty& colProperty::Item(const QString& name) const {
  return items_[checkedIndexOf(name)];
}

VexaProperty& colProperty::Item(int position) { return items_[checkedPosition(position)]; }

const VexaProperty& colProperty::Item(int position) const {
  return items_[checkedPosition(position)];
}

void colProperty::AddProperty(const QString& name, int typeCode, const QVariant& value) {
  // The range is checked because the code is stored as a quint8; without the check, 256 would wrap
  // to 0.
  if (typeCode < 0 || typeCode > 255)
    throw FlowcoreError(
        FlowcoreError::Kind::InvalidTypeCode,
        QStringLiteral("Type code %1 of \"%2\" is not 0 to 255").arg(typeCode).arg(name));
  // Names that differ only in letter case are duplicates, so adding "Name" after "name" throws.
  if (indexOf(name) >= 0)
    throw FlowcoreError(FlowcoreError::Kind::DuplicateKey,
                        QStringLiteral("Property \"%1\" already exists").arg(name));
  items_.emplace_back(name, static_cast<quint8>(typeCode), value);
}

void colProperty::RemoveProperty(const QString& name) {
  // Erasing moves every later item down one position and invalidates references to those items.
  items_.erase(items_.begin() + checkedIndexOf(name));
}

void colProperty::RemoveProperty(int position) {
  items_.erase(items_.begin() + checkedPosition(position));
}

}  // namespace flowcore
