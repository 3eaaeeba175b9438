/*
 * Keeps one call's writes beside the shared script nodes: property values in a list searched
 * linearly by node address and case-insensitive name, and query copies made per node on first use;
 * clear drops both when the call ends.
 */
#include "CallModuleCopies.h"

#include "flowcore/modules/clsQueryClass.h"

const QVariant* CallModuleCopies::value(const flowcore::clsModules& node,
                                        const QString& property) const {
  // Names match without regard to case, so "Digits" and "digits" are one entry.
  for (const Written& written : values_)
    if (written.node == &node && written.property.compare(property, Qt::CaseInsensitive) == 0)
      return &written.value;
  return nullptr;
}

void CallModuleCopies::setValue(const flowcore::clsModules& node, const QString& property,
                                const QVariant& value) {
  for (Written& written : values_)
    if (written.node == &node && written.property.compare(property, Qt::CaseInsensitive) == 0) {
      written.value = value;
      return;
    }
  values_.push_back({&node, property, value});
}

std::shared_ptr<flowcore::clsQueryClass> CallModuleCopies::query(const flowcore::clsModules& node) {
  if (auto existing = findQuery(node)) return existing;
  // A node whose module is not a query gets no copy.
  if (!std::dynamic_pointer_cast<flowcore::clsQueryClass>(node.getModule())) return nullptr;
  // A fresh query object with the node's settings: no result yet.
  auto copy = std::make_shared<flowcore::clsModules>();
  copy->setModuleName(node.ModuleName());
  copy->initClass(flowcore::mtQueryClass);
  // Only properties the fresh copy also has are carried over; any others are skipped.
  for (const auto& property : node.getModule()->Properties())
    if (auto* item = copy->getModule()->Properties().find(property.Name()))
      item->setValue(property.Value());
  queries_.insert(&node, copy);
  return std::static_pointer_cast<flowcore::clsQueryClass>(copy->getModule());
}

std::shared_ptr<flowcore::clsQueryClass> CallModuleCopies::findQuery(
    const flowcore::clsModules& node) const {
  // value() gives a null pointer for a node never copied, hence the check.
  const auto copy = queries_.value(&node);
  return copy ? std::static_pointer_cast<flowcore::clsQueryClass>(copy->getModule()) : nullptr;
}

void CallModuleCopies::clear() {
  values_.clear();
  queries_.clear();
}
