/*
 * Registers one action per module type; adding a type again replaces it.
 */
#include "ActionTable.h"

void ActionTable::add(int moduleType, std::unique_ptr<ModuleAction> action) {
  actions_.insert(moduleType, std::shared_ptr<ModuleAction>(std::move(action)));
}
