/*
 * Turns any exception into a step error number. A StepError keeps its own number. A flowcore
 * error's kind maps to the matching code: missing object, missing property, conversion or
 * duplicate key. Every other exception, and every other flowcore kind, counts as an invalid
 * argument.
 */
#include "StepError.h"

#include "flowcore/FlowcoreError.h"

int StepError::numberOf(const std::exception& error) {
  if (const auto* step = dynamic_cast<const StepError*>(&error)) return step->number();
  if (const auto* model = dynamic_cast<const flowcore::FlowcoreError*>(&error)) {
    switch (model->kind()) {
      case flowcore::FlowcoreError::Kind::MissingObject:
        return kObjectNotSet;
      case flowcore::FlowcoreError::Kind::MissingProperty:
        return kNoSuchProperty;
      case flowcore::FlowcoreError::Kind::Conversion:
        return kTypeMismatch;
      case flowcore::FlowcoreError::Kind::DuplicateKey:
        return kKeyTaken;
      default:
        return kInvalidArgument;
    }
  }
  return kInvalidArgument;
}
