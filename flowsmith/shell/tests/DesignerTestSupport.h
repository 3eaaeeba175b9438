#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

#include "flowsmith/shell/FileChooser.h"
#include "flowsmith/shell/MessagePresenter.h"
#include "flowsmith/shell/ModuleDialog.h"
#include "flowsmith/shell/ProgramLauncher.h"
#include "flowsmith/shell/PromptPreview.h"

class VexaModule;
class frmScriptViewer;
class frmAppMain;

// Message boxes: each one shown is recorded and answered from a queue (an
// empty queue answers Ok, or the first of Yes/Ok the box offers).
class ScriptedMessages : public MessagePresenter {
 public:
  struct Shown {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
  };

  QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                   const QString& text,
                                   QMessageBox::StandardButtons buttons) override;

  std::deque<QMessageBox::StandardButton> answers;
  QList<Shown> shown;
  // Called as each box is shown, to look at the windows behind it.
  std::function<void()> whileShown;
};

// The file dialog: requests recorded, answers from a queue ("" = cancel).
class ScriptedFiles : public FileChooser {
 public:
  QString chooseFileToOpen(QWidget* parent, const Request& request) override;
  QString chooseFileToSave(QWidget* parent, const Request& request) override;

  std::deque<QString> answers;
  QList<Request> requests;
};

class RecordingLauncher : public ProgramLauncher {
 public:
  struct Start {
    QString program;
    QStringList arguments;
    QString workingFolder;
  };
  bool startDetached(const QString& program, const QStringList& arguments,
                     const QString& workingFolder) override;
  QList<Start> starts;
};

class RecordingPreview : public PromptPreview {
 public:
  int installedVoiceCount() override { return voices; }
  bool speakText(const QString& text, PreviewFailure* failed) override;
  bool playWaveFile(const QString& path, PreviewFailure* failed) override;

  int voices = 1;
  PreviewFailure failure;  // when its number is set, every preview fails with it
  QStringList spoken;
  QStringList played;
};

// The services every designer test runs with; the pointers stay owned by
// DesignerServices.
struct FakeServices {
  ScriptedMessages* messages = nullptr;
  ScriptedFiles* files = nullptr;
  RecordingLauncher* programs = nullptr;
  RecordingPreview* previews = nullptr;

  static FakeServices install();
  static void uninstall();
};

// A module dialog that does what a test tells it: it writes a new name and
// a row of links when finished with accept.
class TestModuleDialog : public ModuleDialog {
  Q_OBJECT

 public:
  explicit TestModuleDialog(QWidget* owner) : ModuleDialog(owner) { last = this; }

  using ModuleDialog::Popup;
  void Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;
  void Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;

  // Accept: the module gets the name (when not empty) and the links: for
  // each (property, target box index) the link value and a 1 in the row.
  void finish(const QString& name, const QList<QPair<QString, int>>& links);

  Node node;
  Node commonModule;
  clsDrawLine* drawLine = nullptr;
  frmScriptViewer* canvas = nullptr;

  static inline QPointer<TestModuleDialog> last;
};

// The box of a canvas with that module name, or nullptr.
VexaModule* boxNamed(const frmScriptViewer& canvas, const QString& name);
int boxIndexNamed(const frmScriptViewer& canvas, const QString& name);

// Writes a widget's picture into the scratch folder (and FLOWSMITH_SHOT_DIR).
void saveScreenshot(QWidget& widget, const QString& name);
