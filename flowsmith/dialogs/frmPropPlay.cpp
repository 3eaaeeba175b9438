/*
 * Edits the play-message module in one column: the name row, the prompt section, the replay count
 * and pause, and the following-module list. LoadProperties fills the link lists before the name,
 * and SaveProperties stores both counts through setByteProperty.
 */
#include "frmPropPlay.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "PromptSection.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"

using Property = flowcore::ModuleProperty;

frmPropPlay::frmPropPlay(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropPlay"));
  setWindowTitle(QStringLiteral("Play Message"));
  auto* layout = new QVBoxLayout(this);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(createSymbol(flowcore::mtPlayClass));
  nameRow->addWidget(createNameField());
  layout->addLayout(nameRow);
  layout->addWidget(createPromptSection());

  m_txtReplayCount = createSpinBox(QStringLiteral("txtReplayCount"));
  m_txtPauseBetn = createSpinBox(QStringLiteral("txtPauseBetn"));
  // The three captions and two spin boxes alternate: "Replay Count", the count box, "Pause between
  // replay", the pause box, then "Sec".
  layout->addWidget(createGapRow({QStringLiteral("Replay Count"),
                                  QStringLiteral("Pause between replay"), QStringLiteral("Sec")},
                                 {m_txtReplayCount, m_txtPauseBetn}));

  auto* linkRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("On complete goto"), this);
  label->setObjectName(QStringLiteral("Label1"));
  // The list is bound to NextModule, the single link this module saves through saveLinkLists.
  m_cboNext = createLinkList(QStringLiteral("cboNext"), Property::NextModule);
  linkRow->addWidget(label);
  linkRow->addWidget(m_cboNext, 1);
  layout->addLayout(linkRow);
  layout->addLayout(createButtons());
}

void frmPropPlay::LoadProperties() {
  loadLinkLists();
  loadModuleName();
  loadPrompt();
  loadSpinBox(m_txtReplayCount, Property::ReplayCount);
  loadSpinBox(m_txtPauseBetn, Property::PauseBetn);
}

void frmPropPlay::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  savePrompt();
  setByteProperty(Property::ReplayCount, m_txtReplayCount->value());
  setByteProperty(Property::PauseBetn, m_txtPauseBetn->value());
}
