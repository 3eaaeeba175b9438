/*
 * Holds the checks and previews shared by the property dialogs. Every refusal or failure goes
 * through critical, a modal message box with the program's title and only an OK button.
 * ValidateModuleName scans every box index of the canvas. PlayWaveFile and SpeakText hand their
 * work to the preview service and show the text of any failure it reports.
 */
#include "modCommon.h"

#include <QMessageBox>
#include <QWidget>

#include "DesignerServices.h"
#include "ProgramIdentity.h"
#include "flowblocks/VexaModule.h"
#include "flowcore/clsGeneral.h"
#include "flowcore/script/clsModules.h"
#include "frmScriptViewer.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"

namespace {

bool sameName(const QString& a, const QString& b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The trimmed name is wrapped in brackets before the case-blind comparison, so "x" is refused when
// the common name is "[X]".
bool isCommonModuleName(const QString& trimmedName) {
  const QString common = flowcore::clsGeneral::COMMON_NAME();
  return (QLatin1Char('[') + trimmedName + QLatin1Char(']')).compare(common, Qt::CaseInsensitive) ==
         0;
}

}  // namespace

void modCommon::critical(const QString& text) {
  DesignerServices::messages().show(nullptr, QMessageBox::Critical, ProgramIdentity::title(), text,
                                    QMessageBox::Ok);
}

void modCommon::SetDialogIcon(QWidget* form) {
  if (form) form->setWindowIcon(ProgramIdentity::icon());
}

bool modCommon::ValidateModuleName(const std::shared_ptr<flowcore::clsModules>& node,
                                   const frmScriptViewer& canvas, const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() || isCommonModuleName(trimmed)) {
    critical(QStringLiteral("Invalid Name"));
    return false;
  }
  for (int i = canvas.moduleLowerBound(); i <= canvas.moduleUpperBound(); ++i) {
    VexaModule* box = canvas.cmVexaModule(i);
    if (!box || !box->ModuleClass() || box->ModuleClass() == node) continue;
    // The name is passed untrimmed, but sameName trims both sides, so " Play 2 " collides with a
    // box named "play 2".
    if (sameName(box->ModuleClass()->ModuleName(), name)) {
      critical(QStringLiteral("Duplicate Name"));
      return false;
    }
  }
  return true;
}

void modCommon::PlayWaveFile(const QString& path) {
  if (!lineconf::clsGeneral::IsFileExists(path)) {
    critical(QStringLiteral("File Not Found "));
    return;
  }
  // A path ending in a slash or backslash is dropped after the existence check, and no message is
  // shown.
  if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) return;
  PreviewFailure failure;
  // The path goes through PathResolver before it is played.
  if (!DesignerServices::previews().playWaveFile(lineconf::PathResolver::resolve(path), &failure))
    critical(failure.text());
}

bool modCommon::SpeakText(const QString& text) {
  PromptPreview& preview = DesignerServices::previews();
  // With no voice installed, speakText is never called.
  if (preview.installedVoiceCount() < 1) {
    critical(QStringLiteral("No TTS Voice Found"));
    return false;
  }
  PreviewFailure failure;
  if (preview.speakText(text, &failure)) return true;
  critical(failure.text());
  return false;
}
