#pragma once

#include <QLatin1String>
#include <memory>
#include <span>

#include "VexaModuleType.h"

namespace flowcore {

class ModuleObject;

// Everything the system knows about one module kind apart from what it
// does in a call (its action), how its box looks (its icon) and how an
// author edits it (its dialog). The model, the canvas, the designer and the
// call server build their tables from these or are checked against them.
struct ModuleKind {
  VexaModuleType type;
  // A new module object of the kind's class, its properties at their start
  // values.
  std::shared_ptr<ModuleObject> (*create)();
  // The link properties in their fixed order.
  std::span<const QLatin1String> links = {};
  // Whether an author sees it as a box; a new box's caption begins with
  // captionPrefix and shows boxDescription.
  bool shownAsBox = true;
  QLatin1String captionPrefix = {};
  QLatin1String boxDescription = {};
  // Whether the designer has a dialog for it.
  bool hasDialog = false;
  // The toolbox button's tooltip and place (1 at the top); none and 0 when
  // the toolbox does not place the kind.
  QLatin1String toolboxTip = {};
  int toolboxPosition = 0;
};

}  // namespace flowcore
