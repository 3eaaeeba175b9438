#pragma once

#include <QHash>
#include <memory>

#include "ModuleAction.h"

// The actions of the module kinds, by module type: the one place where the
// interpreter turns a module's kind into behaviour.
class ActionTable {
 public:
  void add(int moduleType, std::unique_ptr<ModuleAction> action);
  // The action of that module type, or nullptr for a kind without one.
  ModuleAction* find(int moduleType) const { return actions_.value(moduleType).get(); }

 private:
  QHash<int, std::shared_ptr<ModuleAction>> actions_;
};
