/*
 * Builds the digit-menu dialog as two tab pages. Play holds the name, the prompt with its beep
 * option and the time-out; Flow holds one link list per key plus one for the time-out. The flow
 * lists form a control array named cboFlow, with element k tied to the digit module's k-th link
 * property. Loading fills every control and shows the Play page. Saving writes the controls back,
 * clearing the link row before the lists fill it.
 */
#include "frmPropDigit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include "DialogPages.h"
#include "PromptSection.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/script/ModuleLinks.h"

using Property = flowcore::ModuleProperty;

namespace {
// Ten digit keys, the star and hash keys, and the time-out make 13 lists.
constexpr int kFlowLists = 13;
}

frmPropDigit::frmPropDigit(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropDigit"));
  setWindowTitle(QStringLiteral("get Digit"));
  auto* layout = new QVBoxLayout(this);
  // The page order must match the tab captions (Play, then Flow). Page 0 is the one LoadProperties
  // shows.
  m_pages = {buildPlayPage(), buildFlowPage()};
  m_tabs = DialogPages::create(this, {QStringLiteral("Play"), QStringLiteral("Flow")}, m_pages);
  layout->addWidget(m_tabs);
  layout->addLayout(DialogPages::place(m_pages));
  layout->addLayout(createButtons());
}

// The lists follow the menu's links in their fixed order: the keys 0 to 9,
// "*" and "#", then the time-out.
QString frmPropDigit::flowProperty(int k) {
  // k must be a valid position in the digit module's link list. buildFlowPage passes 0 through 12.
  return flowcore::ModuleLinks::linkProperties(flowcore::mtDigitClass).at(k);
}

QWidget* frmPropDigit::buildPlayPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(createSymbol(flowcore::mtDigitClass, page));
  nameRow->addWidget(createNameField(page));
  layout->addLayout(nameRow);

  layout->addWidget(createPlayFrame(page, &m_chkPlayBeep));

  auto* timeFrame = new QGroupBox(page);
  auto* timeLayout = new QVBoxLayout(timeFrame);
  // createSpinBox limits the value to 1 to 60. The gap row places the box between "Time out" and
  // "sec".
  m_txtTimeOut = createSpinBox(QStringLiteral("txtTimeOut"), timeFrame);
  timeLayout->addWidget(
      createGapRow({QStringLiteral("Time out"), QStringLiteral("sec")}, {m_txtTimeOut}, timeFrame));
  layout->addWidget(timeFrame);
  return page;
}

QWidget* frmPropDigit::buildFlowPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  for (int k = 0; k < kFlowLists; ++k) {
    // For example, k = 10 is the star key, 11 is the hash key and 12 is the time-out, matching the
    // order flowProperty reads.
    QString caption = k < 10    ? QStringLiteral("On Digit %1 goto").arg(k)
                      : k == 10 ? QStringLiteral("On * button")
                      : k == 11 ? QStringLiteral("On # button")
                                : QStringLiteral("On Timeout goto");
    auto* label = new QLabel(caption, page);
    label->setObjectName(QStringLiteral("lblFlow"));
    // Like the lists, the labels share one object name (lblFlow) and differ only by Index.
    label->setProperty("Index", k);
    grid->addWidget(label, k, 0);
    grid->addWidget(createLinkList(QStringLiteral("cboFlow"), flowProperty(k), page, k), k, 1);
  }
  return page;
}

void frmPropDigit::LoadProperties() {
  loadModuleName();
  loadLinkLists();
  loadPrompt();
  loadCheckBox(m_chkPlayBeep, Property::PlayBeep);
  loadSpinBox(m_txtTimeOut, Property::TimeOut);
  // Each load switches to page 0, so the dialog always opens on the prompt, whichever page was
  // shown last.
  DialogPages::show(m_tabs, m_pages, 0);
}

void frmPropDigit::SaveProperties() {
  saveModuleName();
  // Here the name is saved before the row is cleared. The clear still comes before saveLinkLists,
  // so afterwards the row holds a 1 only for the current links.
  clearLinkRow();
  saveLinkLists();
  savePrompt();
  setFlagProperty(Property::PlayBeep, m_chkPlayBeep->isChecked());
  // The time-out is stored as a byte, and the spin box's 1 to 60 range keeps it within that size.
  setByteProperty(Property::TimeOut, m_txtTimeOut->value());
}
