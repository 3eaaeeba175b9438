/*
 * Edits the number-input module on two tab pages, Play (symbol, name, prompt and beep) and Flow
 * (predefined number, length limits, time-out and the two links). Both pages are built in the
 * constructor before any load, and LoadProperties fills them and then shows the Play page.
 * ValidateInput runs the base check and then rejects a minimum length above the maximum.
 * SaveProperties writes the beep as a flag, the buffer as text and the three numbers as byte
 * properties.
 */
#include "frmPropNumber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "DialogPages.h"
#include "PromptSection.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/frmAppMain.h"

using Property = flowcore::ModuleProperty;

frmPropNumber::frmPropNumber(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropNumber"));
  setWindowTitle(QStringLiteral("get Number"));
  auto* layout = new QVBoxLayout(this);
  // The page order must match the caption order passed to DialogPages::create, because the tabs
  // and m_pages are paired by position.
  m_pages = {buildPlayPage(), buildFlowPage()};
  m_tabs = DialogPages::create(this, {QStringLiteral("Play"), QStringLiteral("Flow")}, m_pages);
  layout->addWidget(m_tabs);
  layout->addLayout(DialogPages::place(m_pages));
  layout->addLayout(createButtons());
}

QWidget* frmPropNumber::buildPlayPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(createSymbol(flowcore::mtNumberClass, page));
  nameRow->addWidget(createNameField(page));
  layout->addLayout(nameRow);
  // createPlayFrame stores the beep check box it makes through the pointer it is given, so
  // m_chkPlayBeep is set here and used later by load and save.
  layout->addWidget(createPlayFrame(page, &m_chkPlayBeep));
  return page;
}

// Builds one caption and link-list row. The label's minimum width of 110 lines up the success and
// time-out lists, and stretch factor 1 lets the list take the spare width.
QWidget* frmPropNumber::linkRow(const QString& caption, const QString& listName,
                                const QString& property, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(caption, row);
  label->setMinimumWidth(110);
  layout->addWidget(label);
  layout->addWidget(createLinkList(listName, property, row), 1);
  return row;
}

QWidget* frmPropNumber::buildFlowPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* bufferRow = new QHBoxLayout;
  bufferRow->addWidget(new QLabel(QStringLiteral("Predefined Number"), page));
  m_txtPreDefBuffer = createTextField(QStringLiteral("txtPreDefBuffer"), page);
  bufferRow->addWidget(m_txtPreDefBuffer, 1);
  layout->addLayout(bufferRow);

  auto* lengthFrame = new QGroupBox(page);
  auto* lengthLayout = new QVBoxLayout(lengthFrame);
  m_txtMinDigits = createSpinBox(QStringLiteral("txtMinDigits"), lengthFrame);
  m_txtMaxDigits = createSpinBox(QStringLiteral("txtMaxDigits"), lengthFrame);
  m_txtTimeOut = createSpinBox(QStringLiteral("txtTimeOut"), lengthFrame);
  const QString digits = QStringLiteral("digits");
  // Captions and widgets alternate, caption first, so the spin box sits between "Number length
  // must be >=" and "digits".
  lengthLayout->addWidget(createGapRow({QStringLiteral("Number length must be >="), digits},
                                       {m_txtMinDigits}, lengthFrame));
  lengthLayout->addWidget(createGapRow({QStringLiteral("Number length must be <="), digits},
                                       {m_txtMaxDigits}, lengthFrame));
  lengthLayout->addWidget(createGapRow({QStringLiteral("Time out"), QStringLiteral("sec")},
                                       {m_txtTimeOut}, lengthFrame));
  layout->addWidget(lengthFrame);

  auto* linkFrame = new QGroupBox(page);
  auto* linkLayout = new QVBoxLayout(linkFrame);
  linkLayout->addWidget(linkRow(QStringLiteral("On Success goto"), QStringLiteral("cboSuccess"),
                                Property::OnSuccess, linkFrame));
  linkLayout->addWidget(linkRow(QStringLiteral("On Timeout goto"), QStringLiteral("cboTimeout"),
                                Property::OnTimeOut, linkFrame));
  layout->addWidget(linkFrame);
  return page;
}

void frmPropNumber::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  loadPrompt();
  m_txtPreDefBuffer->setText(textProperty(Property::PreDefBuffer));
  loadCheckBox(m_chkPlayBeep, Property::PlayBeep);
  loadSpinBox(m_txtTimeOut, Property::TimeOut);
  loadSpinBox(m_txtMinDigits, Property::MinLength);
  loadSpinBox(m_txtMaxDigits, Property::MaxLength);
  // Each load shows page 0, so the dialog opens on the Play page whichever page was showing
  // before.
  DialogPages::show(m_tabs, m_pages, 0);
}

// The name check first; the lengths are checked only for a valid name.
bool frmPropNumber::ValidateInput() {
  if (!ModuleDialogBase::ValidateInput()) return false;
  // Equal limits pass, for example a minimum of 4 and a maximum of 4. A minimum of 5 with a
  // maximum of 3 shows the error and returns false.
  if (m_txtMaxDigits->value() >= m_txtMinDigits->value()) return true;
  DesignerServices::messages().show(this, QMessageBox::Critical, frmAppMain::programTitle(),
                                    QStringLiteral("Minimum length of digit is greater then "
                                                   "maximum length"),
                                    QMessageBox::Ok);
  return false;
}

void frmPropNumber::SaveProperties() {
  clearLinkRow();
  saveModuleName();
  saveLinkLists();
  savePrompt();
  setFlagProperty(Property::PlayBeep, m_chkPlayBeep->isChecked());
  // The predefined number is trimmed before it is saved, so a buffer of "  12 " is stored as "12".
  setTextProperty(Property::PreDefBuffer, m_txtPreDefBuffer->text().trimmed());
  setByteProperty(Property::TimeOut, m_txtTimeOut->value());
  setByteProperty(Property::MinLength, m_txtMinDigits->value());
  setByteProperty(Property::MaxLength, m_txtMaxDigits->value());
}
