/*
 * Gives every prompt module the same three trailing properties, appended after the kind's own
 * declarations so the kind's properties always come first.
 */
#include "PromptModuleObject.h"

namespace flowcore {

namespace {

ModuleObject::Declarations withPromptTrio(ModuleObject::Declarations properties,
                                          const ModuleObject::Declarations& trio) {
  properties.insert(properties.end(), trio.begin(), trio.end());
  return properties;
}

}  // namespace

// The trio is isTextMsg (starting true), FileName and TextToPlay, added after whatever the derived
// kind passes in.
PromptModuleObject::PromptModuleObject(Declarations ownProperties)
    : ModuleObject(
          withPromptTrio(std::move(ownProperties),
                         {flag(QStringLiteral("isTextMsg"), true), text(QStringLiteral("FileName")),
                          text(QStringLiteral("TextToPlay"))})) {}

}  // namespace flowcore
