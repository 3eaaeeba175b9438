#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "flowblocks/VexaModule.h"
#include "flowcore/modules/ModuleObject.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/ModuleDialog.h"
#include "flowsmith/shell/ModuleDialogRegistry.h"
#include "flowsmith/shell/tests/DesignerFixture.h"

// A designer main window with its canvas and the real module dialogs
// installed, plus the steps the dialog tests share: opening a box's dialog,
// finding its controls, pressing its buttons, and snapshots of what a
// dialog may write (the node's name, the module's values, the box's row of
// the link matrix).
class DialogTestFixture : public DesignerFixture {
 public:
  void SetUp() override {
    DesignerFixture::SetUp();
    ModuleDialogRegistry::instance().clear();
    installModuleDialogs(ModuleDialogRegistry::instance());
  }
  void TearDown() override {
    if (dialog) dialog->reject();
    DesignerFixture::TearDown();
    ModuleDialogRegistry::instance().clear();
  }

  // Opens the property dialog of box `index` as the author would; the
  // CompleteEdit signals of that opening land in `completions`.
  ModuleDialog* openDialog(int index) {
    dialog = nullptr;
    completions.reset();
    canvas->cmVexaModule(index)->setFocus();
    canvas->ShowProperty();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* candidate = qobject_cast<ModuleDialog*>(widget);
      if (candidate && candidate->isVisible()) dialog = candidate;
    }
    if (dialog)
      completions = std::make_unique<QSignalSpy>(dialog.data(), &ModuleDialog::CompleteEdit);
    return dialog;
  }

  // The dialog's control of that object name; with arrayIndex >= 0 the
  // element of a control array with that "Index".
  template <typename T>
  T* control(const QString& name, int arrayIndex = -1) const {
    if (!dialog) return nullptr;
    for (T* candidate : dialog->findChildren<T*>(name))
      if (arrayIndex < 0 || candidate->property("Index").toInt() == arrayIndex) return candidate;
    return nullptr;
  }

  void click(const QString& buttonName, int arrayIndex = -1) {
    auto* button = control<QAbstractButton>(buttonName, arrayIndex);
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void pressOk() { click(QStringLiteral("cmdOk")); }
  void pressCancel() { click(QStringLiteral("cmdCancel")); }
  void closeBox() { dialog->close(); }

  // Replaces a text field's text as typing would.
  void typeInto(const QString& fieldName, const QString& text) {
    auto* field = control<QLineEdit>(fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString();
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
  }

  // Chooses the entry of a link list that stands for box `boxIndex`.
  void chooseLink(QComboBox* list, int boxIndex) {
    ASSERT_NE(list, nullptr);
    const int position = list->findData(boxIndex);
    ASSERT_GE(position, 0) << "box " << boxIndex << " not offered";
    list->setCurrentIndex(position);
    emit list->activated(position);
  }

  // Whether the dialog closed, and the single CompleteEdit it reported.
  bool closedWith(bool modified) const {
    return !dialog->isVisible() && completions && completions->count() == 1 &&
           completions->at(0).at(1).toBool() == modified;
  }

  struct Snapshot {
    QString name;
    QList<QVariant> values;
    std::vector<qint16> row;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot(int index) const {
    Snapshot shot;
    const auto node = canvas->cmVexaModule(index)->ModuleClass();
    shot.name = node->ModuleName();
    for (const auto& property : node->getModule()->Properties()) shot.values << property.Value();
    for (int j = 0; j <= canvas->drawLine().UpperBound(); ++j)
      shot.row.push_back(canvas->drawLine().LineMatrix(index, j));
    return shot;
  }

  flowcore::ModuleObject& moduleOf(int index) const {
    return *canvas->cmVexaModule(index)->ModuleClass()->getModule();
  }
  QVariant value(int index, const QString& property) const {
    return moduleOf(index).Properties().Item(property).Value();
  }

  QStringList messageTexts() const {
    QStringList texts;
    for (const auto& shown : fakes.messages->shown) texts << shown.text;
    return texts;
  }

  QPointer<ModuleDialog> dialog;
  std::unique_ptr<QSignalSpy> completions;
};

// One module dialog in the table of shared behaviour. Each dialog family
// registers its cases with registerDialogCase from a static initializer in
// its own test file; the shared tests run over all of them.
struct DialogCase {
  struct Link {
    QString listName;  // object name of the link list
    int arrayIndex;    // its "Index" in a control array, or -1
    QString property;  // the link property it edits
  };
  std::string name;  // test-name suffix
  int kind;          // module kind of the box; 1 and 0 use the start and end boxes
  bool hasNameField;
  std::vector<Link> links;
  // An edit of one of the kind's own fields that marks the dialog changed.
  std::function<void(DialogTestFixture&)> editOwnField;
};

inline void PrintTo(const DialogCase& dialogCase, std::ostream* out) { *out << dialogCase.name; }

inline std::vector<DialogCase>& dialogCases() {
  static std::vector<DialogCase> cases;
  return cases;
}

inline bool registerDialogCase(DialogCase dialogCase) {
  dialogCases().push_back(std::move(dialogCase));
  return true;
}
