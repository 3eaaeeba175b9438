#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "flowcore/FlowcoreError.h"

namespace flowcore {

// An ordered list of shared items, each under a key that compares without
// regard to letter case. Lookups answer nullptr for a missing key or
// position; adding a key that is taken and removing one that is missing
// throw FlowcoreError.
template <typename T>
class KeyedList {
 public:
  using Pointer = std::shared_ptr<T>;
  using const_iterator = typename std::vector<Pointer>::const_iterator;

  void add(const QString& key, Pointer item) {
    const QString folded = key.toCaseFolded();
    if (index_.contains(folded))
      throw FlowcoreError(FlowcoreError::Kind::DuplicateKey,
                          QStringLiteral("\"%1\" is already in the collection").arg(key));
    index_.insert(folded, item);
    keys_.push_back(folded);
    items_.push_back(std::move(item));
  }

  Pointer item(const QString& key) const { return index_.value(key.toCaseFolded()); }

  // 1-based.
  Pointer item(int position) const {
    if (position < 1 || position > count()) return nullptr;
    return items_[position - 1];
  }

  void remove(const QString& key) { removeAt(positionOf(key.toCaseFolded())); }
  void remove(int position) { removeAt(position - 1); }

  int count() const { return static_cast<int>(items_.size()); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  qsizetype positionOf(const QString& foldedKey) const {
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == foldedKey) return static_cast<qsizetype>(i);
    return -1;
  }

  void removeAt(qsizetype index) {
    if (index < 0 || index >= count())
      throw FlowcoreError(FlowcoreError::Kind::MissingKey,
                          QStringLiteral("No such item in the collection"));
    index_.remove(keys_[index]);
    keys_.erase(keys_.begin() + index);
    items_.erase(items_.begin() + index);
  }

  std::vector<Pointer> items_;
  std::vector<QString> keys_;
  QHash<QString, Pointer> index_;
};

}  // namespace flowcore
