#pragma once

#include <QString>
#include <vector>

#include "flowsmith/shell/ModuleDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QSpinBox;
class PromptSection;

namespace flowcore {
class ModuleObject;
}

// What the module property dialogs share on top of the canvas's contract:
// the window load (icon, link lists, values, changed flag cleared, caption),
// the module-name field and its check, the link lists and the link matrix
// row, the prompt section, spin boxes, check boxes, OK and Cancel.
//
// A dialog builds its window from the create* helpers (each control it gets
// marks the dialog changed when the author edits it) and implements
// LoadProperties and SaveProperties with the load*/save* helpers.
class ModuleDialogBase : public ModuleDialog {
  Q_OBJECT

 public:
  explicit ModuleDialogBase(QWidget* owner);

  using ModuleDialog::Popup;
  // Keeps the references, loads the window and shows it modeless.
  void Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) override;

 protected:
  // Fills every link list made by createLinkList with the canvas's boxes.
  virtual void FillModuleLists();
  // Module values into the controls.
  virtual void LoadProperties() = 0;
  // Controls into the module and the link matrix row.
  virtual void SaveProperties() = 0;
  // The OK-time check: the name check when the dialog has a name field.
  virtual bool ValidateInput();
  // OK: check, save when changed, close.
  virtual void cmdOk_Click();
  // For dialogs that open another way (the open-script form of Popup).
  void loadWindow(const Node& node, clsDrawLine* drawLine, frmScriptViewer* canvas, qint16 index);

  const Node& moduleNode() const { return m_node; }
  flowcore::ModuleObject* module() const;
  clsDrawLine* drawLine() const { return m_drawLine; }
  frmScriptViewer* canvas() const { return m_canvas; }

  // Controls. Every one is a child of parent (the dialog when null) with
  // the given object name; edits mark the dialog changed.
  QLineEdit* createNameField(QWidget* parent = nullptr);
  QLabel* createSymbol(int moduleType, QWidget* parent = nullptr);
  QLineEdit* createTextField(const QString& objectName, QWidget* parent = nullptr);
  QCheckBox* createCheckBox(const QString& objectName, const QString& caption,
                            QWidget* parent = nullptr);
  // Range 1 to 60; a value outside it moves to the nearer bound.
  QSpinBox* createSpinBox(const QString& objectName, QWidget* parent = nullptr);
  // A drop-down list of the canvas's boxes for the link property. With
  // arrayIndex >= 0 the list is element arrayIndex of a control array (its
  // "Index" property). marksChanged false: the list's changes are not watched.
  QComboBox* createLinkList(const QString& objectName, const QString& property,
                            QWidget* parent = nullptr, int arrayIndex = -1,
                            bool marksChanged = true);
  PromptSection* createPromptSection(QWidget* parent = nullptr);
  // The "fraPlay" frame of the input dialogs: the prompt section and the
  // "Play Beep After message" check box, handed back in *playBeep.
  QWidget* createPlayFrame(QWidget* parent, QCheckBox** playBeep);
  // The "&Ok" and "&Cancel" buttons in a row.
  QLayout* createButtons();
  // A label in a row with spin boxes in the gaps of its text: pieces are
  // the texts between the gaps.
  QWidget* createGapRow(const QStringList& pieces, const QList<QWidget*>& fillers,
                        QWidget* parent = nullptr);

  QLineEdit* nameField() const { return m_name; }
  PromptSection* promptSection() const { return m_prompt; }

  // Loading helpers.
  void loadModuleName();
  void loadLinkLists();  // every list selects its loaded entry
  void loadPrompt();
  void loadSpinBox(QSpinBox* spinBox, const QString& property);
  void loadCheckBox(QCheckBox* checkBox, const QString& property);
  // The link list's entry position that the property named at load, or -1.
  int loadedEntry(const QComboBox* list) const;

  // Saving helpers.
  void clearLinkRow();
  void saveModuleName();
  void saveLinkLists();  // every list: its link value and a 1 in the row
  void savePrompt();

  // The module's properties by name. Reading a value that does not convert
  // gives the type's empty value; writing a missing property does nothing.
  QString textProperty(const QString& name) const;
  bool flagProperty(const QString& name) const;
  int numberProperty(const QString& name) const;
  void setTextProperty(const QString& name, const QString& value);
  void setFlagProperty(const QString& name, bool value);
  void setByteProperty(const QString& name, int value);
  void setShortProperty(const QString& name, int value);

 private:
  struct LinkList {
    QComboBox* list;
    QString property;
    int loadedEntry;
  };
  void addLinkEntries(int boxIndex, const QString& caption);
  void markChanged() { setChanged(true); }

  Node m_node;
  clsDrawLine* m_drawLine = nullptr;
  frmScriptViewer* m_canvas = nullptr;
  QLineEdit* m_name = nullptr;
  PromptSection* m_prompt = nullptr;
  std::vector<LinkList> m_links;
};
