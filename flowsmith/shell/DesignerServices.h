#pragma once

#include <memory>

#include "FileChooser.h"
#include "MessagePresenter.h"
#include "ProgramLauncher.h"
#include "PromptPreview.h"

// The designer's ways out to the author and the machine: message boxes, the
// file chooser, starting the console and the audio previews. Each is the
// real one until a test puts its own in place.
class DesignerServices {
 public:
  static MessagePresenter& messages();
  static FileChooser& files();
  static ProgramLauncher& programs();
  static PromptPreview& previews();

  static void setMessages(std::unique_ptr<MessagePresenter> presenter);
  static void setFiles(std::unique_ptr<FileChooser> chooser);
  static void setPrograms(std::unique_ptr<ProgramLauncher> launcher);
  static void setPreviews(std::unique_ptr<PromptPreview> preview);

  // Back to the real ones.
  static void reset();
};
