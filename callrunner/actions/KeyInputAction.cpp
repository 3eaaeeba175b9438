/*
 * On leaving a key-input module, the keys collected so far are stored as its DigitBuffer call
 * value.
 */
#include "KeyInputAction.h"

#include "callrunner/interpreter/Interpreter.h"
#include "flowcore/modules/ModuleProperty.h"

using Property = flowcore::ModuleProperty;

void KeyInputAction::leave(Interpreter& interpreter, const flowcore::clsModules& node) {
  interpreter.writeCallValue(node, Property::DigitBuffer, interpreter.record().strDigitString);
}
