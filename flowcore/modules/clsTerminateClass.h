#pragma once

#include "PromptModuleObject.h"

namespace flowcore {

// The end-of-call module ("[End Call]"): the prompt played before the call ends.
class clsTerminateClass : public PromptModuleObject {
 public:
  clsTerminateClass();
};

}  // namespace flowcore
