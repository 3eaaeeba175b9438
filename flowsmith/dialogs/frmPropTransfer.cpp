/*
 * Edits the transfer module: the name row, a framed prompt section and a framed extension field.
 * LoadProperties and SaveProperties handle the name, the DefaultExt text property and the prompt,
 * and call neither loadLinkLists nor saveLinkLists.
 */
#include "frmPropTransfer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "PromptSection.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"

using Property = flowcore::ModuleProperty;

frmPropTransfer::frmPropTransfer(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropTransfer"));
  setWindowTitle(QStringLiteral("Transfer Call"));
  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(createSymbol(flowcore::mtTransferClass));
  nameRow->addWidget(createNameField());
  layout->addLayout(nameRow);

  auto* promptFrame = new QGroupBox(this);
  (new QVBoxLayout(promptFrame))->addWidget(createPromptSection(promptFrame));
  layout->addWidget(promptFrame);

  auto* extensionFrame = new QGroupBox(this);
  auto* extensionRow = new QHBoxLayout(extensionFrame);
  auto* label = new QLabel(QStringLiteral("Extension number"), extensionFrame);
  label->setObjectName(QStringLiteral("Label1"));
  m_txtExtNo = createTextField(QStringLiteral("txtExtNo"), extensionFrame);
  extensionRow->addWidget(label);
  extensionRow->addWidget(m_txtExtNo, 1);
  layout->addWidget(extensionFrame);
  layout->addLayout(createButtons());
}

void frmPropTransfer::LoadProperties() {
  loadModuleName();
  // The extension is copied as given; unlike the predefined number in the number dialog, it is not
  // trimmed on save.
  m_txtExtNo->setText(textProperty(Property::DefaultExt));
  loadPrompt();
}

void frmPropTransfer::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  setTextProperty(Property::DefaultExt, m_txtExtNo->text());
  savePrompt();
}
