/*
 * Adds module nodes to a keyed list under their names; Add builds the node and its module object
 * before keying it.
 */
#include "colIVRS.h"

namespace flowcore {

void colIVRS::AddModule(std::shared_ptr<clsModules> oclsModules) {
  const QString key = oclsModules->ModuleName();
  nodes_.add(key, std::move(oclsModules));
}

std::shared_ptr<clsModules> colIVRS::Add(const QString& ModuleName, VexaModuleType mtModuleType) {
  auto node = std::make_shared<clsModules>();
  node->setModuleType(mtModuleType);
  node->setModuleName(ModuleName);
  node->initClass(mtModuleType);
  // If the name is taken, the throw drops the node just built and the list stays as it was.
  nodes_.add(ModuleName, node);
  return node;
}

}  // namespace flowcore
