#pragma once

#include <QString>
#include <memory>

class QWidget;
class frmScriptViewer;

namespace flowcore {
class clsModules;
}

// The utilities every property dialog uses.
class modCommon {
 public:
  // The window takes the main window's icon.
  static void SetDialogIcon(QWidget* form);

  // The name check of every dialog with a name field. Refuses with "Invalid
  // Name" a name that is empty or blank once trimmed, or the script's
  // common module name; refuses with "Duplicate Name" a name that another
  // box's module has. Names are compared trimmed and without regard to
  // letter case, as the script's keys are; the edited module's own box is
  // passed over, so keeping a name is always accepted.
  static bool ValidateModuleName(const std::shared_ptr<flowcore::clsModules>& node,
                                 const frmScriptViewer& canvas, const QString& name);

  // Plays a prompt file on the sound device without waiting; "File Not
  // Found " when there is no such file, the failure's number and description
  // when it cannot play.
  static void PlayWaveFile(const QString& path);

  // Speaks a text on the sound device without waiting; "No TTS Voice Found"
  // and false when no voice is installed, the failure's number and
  // description and false when it cannot speak.
  static bool SpeakText(const QString& text);

 private:
  static void critical(const QString& text);
};
