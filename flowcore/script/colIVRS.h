#pragma once

#include <QString>
#include <memory>

#include "KeyedList.h"
#include "flowcore/modules/VexaModuleType.h"
#include "clsModules.h"

namespace flowcore {

// One script: module nodes in the order added, each under the module name it
// had when it was added (letter case ignored). Walk it with range-for.
class colIVRS {
 public:
  // Adds an existing node under its current ModuleName; throws FlowcoreError
  // when that name is taken.
  void AddModule(std::shared_ptr<clsModules> oclsModules);

  // Creates a node of that kind with its module object and adds it; throws
  // FlowcoreError when the name is taken (the collection is then unchanged).
  std::shared_ptr<clsModules> Add(const QString& ModuleName, VexaModuleType mtModuleType);

  // By name or 1-based position; nullptr when there is no such node.
  std::shared_ptr<clsModules> Item(const QString& name) const { return nodes_.item(name); }
  std::shared_ptr<clsModules> Item(int position) const { return nodes_.item(position); }

  int Count() const { return nodes_.count(); }

  // Throws FlowcoreError when there is no such node.
  void Remove(const QString& name) { nodes_.remove(name); }
  void Remove(int position) { nodes_.remove(position); }

  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }

 private:
  KeyedList<clsModules> nodes_;
};

}  // namespace flowcore
