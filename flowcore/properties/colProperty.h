#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "VexaProperty.h"

namespace flowcore {

class ModuleObject;
class clsModules;

// An ordered bag of named values. Items keep their insertion order
// (positions 1 to Count) and are found by name without regard to letter case.
// Only the library's module objects and nodes add items, once, in their
// constructors; afterwards only values change, so references handed out by
// Item stay valid for the bag's life.
class colProperty {
 public:
  colProperty() = default;
  colProperty(const colProperty&) = delete;
  colProperty& operator=(const colProperty&) = delete;

  // By name (any letter case) or by 1-based position; throws FlowcoreError
  // (MissingProperty) when there is no such item.
  VexaProperty& Item(const QString& name);
  const VexaProperty& Item(const QString& name) const;
  VexaProperty& Item(int position);
  const VexaProperty& Item(int position) const;

  // True when the bag holds an item of that name, in any letter case.
  bool Contains(QStringView name) const { return indexOf(name) >= 0; }
  bool Contains(const QString& name) const { return indexOf(name) >= 0; }

  // The item of that name in any letter case, or nullptr.
  VexaProperty* find(QStringView name) {
    const int index = indexOf(name);
    return index < 0 ? nullptr : &items_[index];
  }

  int Count() const { return static_cast<int>(items_.size()); }

  // Walks the items in order.
  std::vector<VexaProperty>::const_iterator begin() const { return items_.begin(); }
  std::vector<VexaProperty>::const_iterator end() const { return items_.end(); }

 private:
  friend class ModuleObject;
  friend class clsModules;

  // Appends an item. Throws FlowcoreError when the name is taken (any letter
  // case) or the type code is outside 0 to 255; the bag is then unchanged.
  void AddProperty(const QString& name, int typeCode, const QVariant& value);
  void RemoveProperty(const QString& name);
  void RemoveProperty(int position);
  void reserve(int count) { items_.reserve(count); }

  int indexOf(QStringView name) const;
  int checkedIndexOf(const QString& name) const;
  int checkedPosition(int position) const;

  std::vector<VexaProperty> items_;
};

}  // namespace flowcore
