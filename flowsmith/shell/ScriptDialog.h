#pragma once

#include <QDialog>
#include <memory>

namespace flowcore {
class clsModules;
}

// The two script-wide dialogs of the canvas's popup menu.
enum class ScriptWideDialog { LinkedScripts, WaveFiles };

// What the two script-wide dialogs (linked scripts, prompt set) offer the
// canvas. Popup gets the script's common module; the linked-scripts dialog
// shows itself modeless and returns false at once, the prompt-set dialog
// runs modal and returns whether it was accepted. CompleteEdit(Modified) is
// raised exactly once, as the window closes; Modified is false unless the
// dialog was accepted with changes.
class ScriptDialog : public QDialog {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  explicit ScriptDialog(QWidget* owner);

  virtual bool Popup(const Node& aobjModuleClass) = 0;

  bool changed() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }

  void done(int result) override;

 signals:
  void CompleteEdit(bool Modified);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool m_changed = false;
  bool m_completed = false;
};
