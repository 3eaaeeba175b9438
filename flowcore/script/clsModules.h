#pragma once

#include <QString>
#include <memory>

#include "flowcore/modules/ModuleObject.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/properties/colProperty.h"

namespace flowcore {

// A module node: its name and kind in a bag of its own, and the module object
// of its kind once initClass has made one. A node is shared: a script and a
// designer box may hold the same node.
class clsModules {
 public:
  clsModules();
  clsModules(const clsModules&) = delete;
  clsModules& operator=(const clsModules&) = delete;

  // The node's own bag: ModuleName and ModuleType only.
  colProperty& Properties() { return bag_; }
  const colProperty& Properties() const { return bag_; }

  void setModuleName(const QString& strModuleName);
  QString ModuleName() const;

  // Stores the kind only; the module object is left as it is.
  void setModuleType(VexaModuleType mtModuleType);
  VexaModuleType ModuleType() const;

  // Sets ModuleType and, for a kind that has a module class, replaces the
  // module object by a fresh one. Other kinds keep the object already held.
  void initClass(VexaModuleType mtModuleType);

  // The module object, or nullptr when the node has none.
  std::shared_ptr<ModuleObject> getModule() const { return module_; }

 private:
  static std::shared_ptr<ModuleObject> createModuleObject(VexaModuleType kind);

  colProperty bag_;
  std::shared_ptr<ModuleObject> module_;
};

}  // namespace flowcore
