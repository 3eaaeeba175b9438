#pragma once

#include "callrunner/interpreter/ActionTable.h"

// The action of every module kind the call server runs, by module type.
class StandardActions {
 public:
  static const ActionTable& table();
};
