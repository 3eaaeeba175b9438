/*
 * Edits the record module in two framed groups. The first frame holds the prompt and the beep
 * check box, and the second holds the recording limit, the stop-on-digit box and the
 * following-module list. SaveProperties writes the two check boxes as flags and the recording
 * length with setShortProperty, not setByteProperty as the other numeric fields in these dialogs
 * use.
 */
#include "frmPropRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "PromptSection.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"

using Property = flowcore::ModuleProperty;

frmPropRecord::frmPropRecord(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropRecord"));
  setWindowTitle(QStringLiteral("Record"));
  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(createSymbol(flowcore::mtRecordClass));
  nameRow->addWidget(createNameField());
  layout->addLayout(nameRow);

  auto* promptFrame = new QGroupBox(this);
  auto* promptLayout = new QVBoxLayout(promptFrame);
  promptLayout->addWidget(createPromptSection(promptFrame));
  // The beep box sits in the prompt frame beneath the prompt, because its caption says the beep
  // plays after that message.
  m_chkPlayBeep = createCheckBox(QStringLiteral("chkPlayBeep"),
                                 QStringLiteral("Play Beep After message"), promptFrame);
  promptLayout->addWidget(m_chkPlayBeep);
  layout->addWidget(promptFrame);

  auto* recordFrame = new QGroupBox(this);
  auto* recordLayout = new QVBoxLayout(recordFrame);
  m_txtRecordLen = createSpinBox(QStringLiteral("txtRecordLen"), recordFrame);
  recordLayout->addWidget(
      createGapRow({QStringLiteral("Max Recording Time  :"), QStringLiteral("Sec")},
                   {m_txtRecordLen}, recordFrame));
  m_chkStopRecordOnDigit =
      createCheckBox(QStringLiteral("chkStopRecordOnDigit"),
                     QStringLiteral("Stop recording on digit press"), recordFrame);
  recordLayout->addWidget(m_chkStopRecordOnDigit);
  auto* linkRow = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("On complete goto"), recordFrame);
  label->setObjectName(QStringLiteral("Label1"));
  // The list is bound to OnFinish, not NextModule, so the link is read and saved under that
  // property.
  m_cboNext = createLinkList(QStringLiteral("cboNext"), Property::OnFinish, recordFrame);
  linkRow->addWidget(label);
  linkRow->addWidget(m_cboNext, 1);
  recordLayout->addLayout(linkRow);
  layout->addWidget(recordFrame);
  layout->addLayout(createButtons());
}

void frmPropRecord::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  loadPrompt();
  loadSpinBox(m_txtRecordLen, Property::RecordLen);
  loadCheckBox(m_chkPlayBeep, Property::PlayBeep);
  loadCheckBox(m_chkStopRecordOnDigit, Property::StopOnDigit);
}

void frmPropRecord::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  savePrompt();
  setFlagProperty(Property::StopOnDigit, m_chkStopRecordOnDigit->isChecked());
  // setShortProperty is used for the recording length, unlike the byte setters used for the spin
  // boxes in the other module dialogs.
  setShortProperty(Property::RecordLen, m_txtRecordLen->value());
  setFlagProperty(Property::PlayBeep, m_chkPlayBeep->isChecked());
}
