#pragma once

#include <QDialog>
#include <memory>

class clsDrawLine;
class frmScriptViewer;

namespace flowcore {
class clsModules;
}

// What every module property dialog offers the canvas. The canvas makes a
// new dialog for every opening (owned by the main window, deleted when it
// closes), calls Popup once and waits for CompleteEdit.
//
// Popup keeps the references and shows the dialog modeless; it returns at
// once. CompleteEdit(Index, Modified) is raised exactly once per opening,
// as the window closes, whatever closed it: Modified is the dialog's changed
// flag when it was accepted (after it has written the module and the link
// matrix row) and false when it was cancelled or closed with its close box.
// A dialog accepts through accept() (after its own checks and saving) and
// cancels through reject(); setChanged() keeps the changed flag.
class ModuleDialog : public QDialog {
  Q_OBJECT

 public:
  using Node = std::shared_ptr<flowcore::clsModules>;

  explicit ModuleDialog(QWidget* owner);

  // The form of every module dialog but the open-script one.
  virtual void Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
                     frmScriptViewer* aofrmScriptViewer, qint16 aintIndex);
  // The open-script dialog's form: the script's common module instead of
  // the link matrix.
  virtual void Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
                     frmScriptViewer* aofrmScriptViewer, qint16 aintIndex);

  qint16 index() const { return m_index; }
  bool changed() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }

  void done(int result) override;

 signals:
  void CompleteEdit(qint16 Index, bool Modified);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // For Popup overrides: the box index reported in CompleteEdit.
  void setIndex(qint16 index) { m_index = index; }

 private:
  qint16 m_index = 0;
  bool m_changed = false;
  bool m_completed = false;
};
