/*
 * Looks up a module kind's description in flowcore and turns it into a box's caption and
 * description, but only for kinds shown as a box; for any other type, boxKind gives nullptr and
 * each method answers false or empty.
 */
#include "ModuleKindText.h"

#include "flowcore/modules/ModuleKinds.h"

namespace {

// The kind's description when a box shows it, else nullptr.
const flowcore::ModuleKind* boxKind(int moduleType) {
  const flowcore::ModuleKind* kind = flowcore::ModuleKinds::find(moduleType);
  return kind && kind->shownAsBox ? kind : nullptr;
}

}  // namespace

bool ModuleKindText::isKnown(int moduleType) { return boxKind(moduleType) != nullptr; }

QString ModuleKindText::caption(int moduleType, const QString& name) {
  const flowcore::ModuleKind* kind = boxKind(moduleType);
  if (!kind) return QString();
  // An empty prefix leaves the name alone.
  return kind->captionPrefix + name;
}

QString ModuleKindText::description(int moduleType) {
  const flowcore::ModuleKind* kind = boxKind(moduleType);
  return kind ? QString(kind->boxDescription) : QString();
}
