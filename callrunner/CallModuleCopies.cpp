#include "CallModuleCopies.h"

#include "flowcore/ModuleObject.h"

std::shared_ptr<flowcore::clsModules> CallModuleCopies::view(
    const std::shared_ptr<flowcore::clsModules>& node) const {
  if (!node) return node;
  const auto copy = copies_.constFind(node.get());
  return copy == copies_.constEnd() ? node : copy.value();
}

flowcore::clsModules& CallModuleCopies::writable(const flowcore::clsModules& node) {
  // A copy passed in is already the line's own.
  for (const auto& copy : std::as_const(copies_))
    if (copy.get() == &node) return *copy;
  auto& copy = copies_[&node];
  if (!copy) copy = copyOf(node);
  return *copy;
}

std::shared_ptr<flowcore::clsModules> CallModuleCopies::copyOf(const flowcore::clsModules& node) {
  auto copy = std::make_shared<flowcore::clsModules>();
  copy->setModuleName(node.ModuleName());
  // A fresh module object of the same kind, then the node's values in
  // order: what a call keeps beyond the properties (a query's result) starts
  // empty, as at the start of every call.
  copy->initClass(node.ModuleType());
  const auto from = node.getModule();
  const auto to = copy->getModule();
  if (from && to)
    for (const auto& property : from->Properties())
      if (auto* item = to->Properties().find(property.Name())) item->setValue(property.Value());
  return copy;
}
