/*
 * Swaps the designer's message, file, launcher and preview services for fakes that record each
 * call and answer from queues the test fills. install hands each fake to DesignerServices and
 * returns a FakeServices holding raw pointers to them. uninstall clears the dialog registry and
 * resets the services. TestModuleDialog keeps what the canvas passes to Popup and, on finish,
 * writes a name and links into that node and into the draw line's matrix. The free helpers find a
 * box by module name or grab a widget's picture.
 */
#include "DesignerTestSupport.h"

#include <QDir>
#include <QImage>

#include "flowblocks/VexaModule.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "flowsmith/shell/clsDrawLine.h"
#include "flowsmith/shell/frmScriptViewer.h"
#include "tests/support/TestEnvironment.h"

// The call is recorded and the hook runs before an answer is taken, so the hook sees the box
// already in shown. When the queue is empty: Yes|No answers Yes, and Ok|Cancel answers Ok. A box
// offering neither Yes nor Ok still gets Ok.
QMessageBox::StandardButton ScriptedMessages::show(QWidget*, QMessageBox::Icon icon,
                                                   const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons) {
  shown.append({icon, title, text, buttons});
  if (whileShown) whileShown();
  if (!answers.empty()) {
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

// The request is recorded even when no answer is queued, so a cancelled dialog still shows up in
// requests.
QString ScriptedFiles::chooseFileToOpen(QWidget*, const Request& request) {
  requests.append(request);
  if (answers.empty()) return QString();
  const QString answer = answers.front();
  answers.pop_front();
  return answer;
}

// Save uses the same queue and request list as open, so a test queues paths in the order the calls
// happen, whatever their kind.
QString ScriptedFiles::chooseFileToSave(QWidget* parent, const Request& request) {
  return chooseFileToOpen(parent, request);
}

// Nothing is started; every call is recorded and reported as a success.
bool RecordingLauncher::startDetached(const QString& program, const QStringList& arguments,
                                      const QString& workingFolder) {
  starts.append({program, arguments, workingFolder});
  return true;
}

// The text is recorded even when the preview fails. failed is written only when the caller passed
// one and a failure number is set.
bool RecordingPreview::speakText(const QString& text, PreviewFailure* failed) {
  spoken << text;
  if (failure.number != 0 && failed) *failed = failure;
  return failure.number == 0;
}

bool RecordingPreview::playWaveFile(const QString& path, PreviewFailure* failed) {
  played << path;
  if (failure.number != 0 && failed) *failed = failure;
  return failure.number == 0;
}

// The raw pointers are taken before each unique_ptr is moved into DesignerServices, which leaves
// the unique_ptr empty. Clearing the registry keeps dialog factories from an earlier test out of
// this one.
FakeServices FakeServices::install() {
  FakeServices fakes;
  auto messages = std::make_unique<ScriptedMessages>();
  auto files = std::make_unique<ScriptedFiles>();
  auto programs = std::make_unique<RecordingLauncher>();
  auto previews = std::make_unique<RecordingPreview>();
  fakes.messages = messages.get();
  fakes.files = files.get();
  fakes.programs = programs.get();
  fakes.previews = previews.get();
  DesignerServices::setMessages(std::move(messages));
  DesignerServices::setFiles(std::move(files));
  DesignerServices::setPrograms(std::move(programs));
  DesignerServices::setPreviews(std::move(previews));
  ModuleDialogRegistry::instance().clear();
  return fakes;
}

void FakeServices::uninstall() {
  ModuleDialogRegistry::instance().clear();
  DesignerServices::reset();
}

// Stores the arguments so a test can compare them with the canvas's own node, draw line and index.
void TestModuleDialog::Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
                             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  node = aobjModuleClass;
  drawLine = aoclsDrawLine;
  canvas = aofrmScriptViewer;
  setIndex(aintIndex);
  show();
}

// Goes through the first overload with a null draw line. For a common module, finish then writes
// only the name and the changed flag, and no links.
void TestModuleDialog::Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
                             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  commonModule = aobjCommonModule;
  Popup(aobjModuleClass, static_cast<clsDrawLine*>(nullptr), aofrmScriptViewer, aintIndex);
}

// The module's row is zeroed for every column from 0 to moduleUpperBound, so only the given links
// remain. Example: finish("", {{"NextModule", 1}}) on box 4 clears row 4, sets NextModule from box
// 1's caption, then sets cell (4,1) to 1. The changed flag is set before accept.
void TestModuleDialog::finish(const QString& name, const QList<QPair<QString, int>>& links) {
  if (!name.isEmpty()) node->setModuleName(name);
  if (drawLine) {
    for (int j = 0; j <= canvas->moduleUpperBound(); ++j) drawLine->setLineMatrix(index(), j, 0);
    for (const auto& [property, target] : links) {
      flowcore::ModuleLinks::setValue(
          *node, property,
          flowcore::ModuleLinks::linkValue(canvas->cmVexaModule(target)->Caption()));
      drawLine->setLineMatrix(index(), target, 1);
    }
  }
  setChanged(true);
  accept();
}

VexaModule* boxNamed(const frmScriptViewer& canvas, const QString& name) {
  const int index = boxIndexNamed(canvas, name);
  return index < 0 ? nullptr : canvas.cmVexaModule(index);
}

// The scan is linear from 0 through moduleUpperBound and returns the first match. Empty slots and
// boxes without a module class are skipped. The name must match exactly, letter case included.
int boxIndexNamed(const frmScriptViewer& canvas, const QString& name) {
  for (int i = 0; i <= canvas.moduleUpperBound(); ++i) {
    VexaModule* box = canvas.cmVexaModule(i);
    if (box && box->ModuleClass() && box->ModuleClass()->ModuleName() == name) return i;
  }
  return -1;
}

// The picture always goes to the scratch folder. It is also copied to FLOWSMITH_SHOT_DIR when that
// variable is set and the folder can be created.
void saveScreenshot(QWidget& widget, const QString& name) {
  const QImage image = widget.grab().toImage();
  image.save(QDir(testenv::scratchFolder()).filePath(name + ".png"), "PNG");
  const QString keep = qEnvironmentVariable("FLOWSMITH_SHOT_DIR");
  if (!keep.isEmpty() && QDir().mkpath(keep)) image.save(QDir(keep).filePath(name + ".png"), "PNG");
}
