#pragma once

#include "ModuleDialog.h"

class QLineEdit;

// The dialog of a module kind whose own dialog is not installed: the module
// name (for every kind but the start and end modules), OK and Cancel. It
// leaves the module's links and other values as they are.
class GenericModuleDialog : public ModuleDialog {
  Q_OBJECT

 public:
  explicit GenericModuleDialog(QWidget* owner);

  using ModuleDialog::Popup;
  void Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;
  void Popup(const Node& aobjModuleClass, const Node& aobjCommonModule,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;

 private:
  void load(const Node& node, frmScriptViewer* canvas, qint16 index);
  void onOk();

  Node m_node;
  frmScriptViewer* m_canvas = nullptr;
  QLineEdit* m_name = nullptr;
};
