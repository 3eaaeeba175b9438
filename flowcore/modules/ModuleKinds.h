#pragma once

#include <span>

#include "ModuleKind.h"

namespace flowcore {

// The module kinds, each described once (see ModuleKind), in kind order.
class ModuleKinds {
 public:
  static std::span<const ModuleKind> all();
  // The kind of that number, or nullptr for a number no kind has.
  static const ModuleKind* find(int moduleType);
};

}  // namespace flowcore
