#include "DesignerServices.h"

#include "DetachedProgramLauncher.h"
#include "QtFileChooser.h"
#include "QtMessagePresenter.h"
#include "SpeechPromptPreview.h"

namespace {

// Each slot owns its service. A reference handed out earlier refers to a destroyed object once a
// setter or reset replaces that slot.
struct Services {
  std::unique_ptr<MessagePresenter> messages;
  std::unique_ptr<FileChooser> files;
  std::unique_ptr<ProgramLauncher> programs;
  std::unique_ptr<PromptPreview> previews;
};

Services& services() {
  static Services instance;
  return instance;
}

// The real service, made on first use.
template <typename Real, typename Interface>
Interface& orReal(std::unique_ptr<Interface>& slot) {
  // A setter given null leaves the slot empty only until the next access, which fills it with the
  // real service.
  if (!slot) slot = std::make_unique<Real>();
  return *slot;
}

}  // namespace

MessagePresenter& DesignerServices::messages() {
  return orReal<QtMessagePresenter>(services().messages);
}
FileChooser& DesignerServices::files() { return orReal<QtFileChooser>(services().files); }
ProgramLauncher& DesignerServices::programs() {
  return orReal<DetachedProgramLauncher>(services().programs);
}
PromptPreview& DesignerServices::previews() {
  return orReal<SpeechPromptPreview>(services().previews);
}

void DesignerServices::setMessages(std::unique_ptr<MessagePresenter> presenter) {
  services().messages = std::move(presenter);
}
void DesignerServices::setFiles(std::unique_ptr<FileChooser> chooser) {
  services().files = std::move(chooser);
}
void DesignerServices::setPrograms(std::unique_ptr<ProgramLauncher> launcher) {
  services().programs = std::move(launcher);
}
void DesignerServices::setPreviews(std::unique_ptr<PromptPreview> preview) {
  services().previews = std::move(preview);
}

// Assigning a fresh Services destroys every held object; the accessors rebuild real ones lazily.
void DesignerServices::reset() { services() = Services(); }
