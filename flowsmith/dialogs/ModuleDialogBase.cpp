/*
 * Shared base for the module property dialogs. Subclasses build their controls with the create
 * helpers, which connect each control to markChanged and record link lists and the prompt section
 * in members. Popup calls loadWindow, which stores the node, line matrix and canvas, runs
 * FillModuleLists then LoadProperties, clears the changed flag and shows the dialog. OK checks the
 * name, calls SaveProperties only when something changed, then accepts. Property access goes
 * through the node by name and yields empty, false or 0 when no node is set.
 */
#include "ModuleDialogBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "PromptSection.h"
#include "flowblocks/VexaModule.h"
#include "flowblocks/frmImage.h"
#include "flowcore/modules/ModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/modules/VexaModuleType.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/script/ModuleLinks.h"
#include "flowcore/script/PropertyReader.h"
#include "flowcore/script/clsModules.h"
#include "flowsmith/shell/clsDrawLine.h"
#include "flowsmith/shell/frmScriptViewer.h"
#include "flowsmith/shell/modCommon.h"

using Property = flowcore::ModuleProperty;

using flowcore::ModuleLinks;
using flowcore::PropertyReader;
using flowcore::ValueConversion;

namespace {

// These bounds set the range of every spin box made by createSpinBox.
constexpr int kSpinMinimum = 1;
constexpr int kSpinMaximum = 60;

// A stored link names a box when it is "[" + caption + "]". Module names are
// keys that compare without regard to letter case, and a link written to a
// file by another dialog names the trimmed caption; both still count, so
// saving an untouched list never drops a link the script follows.
bool linkNamesBox(const QString& link, const QString& caption) {
  // For example, a box captioned " Menu " is matched both by a link naming " Menu " and by one
  // naming "Menu". The comparison itself is left to ModuleLinks::names.
  return ModuleLinks::names(link, caption) || ModuleLinks::names(link, caption.trimmed());
}

}  // namespace

ModuleDialogBase::ModuleDialogBase(QWidget* owner) : ModuleDialog(owner) {}

void ModuleDialogBase::Popup(const Node& aobjModuleClass, clsDrawLine* aoclsDrawLine,
                             frmScriptViewer* aofrmScriptViewer, qint16 aintIndex) {
  loadWindow(aobjModuleClass, aoclsDrawLine, aofrmScriptViewer, aintIndex);
}

void ModuleDialogBase::loadWindow(const Node& node, clsDrawLine* drawLine, frmScriptViewer* canvas,
                                  qint16 index) {
  m_node = node;
  m_drawLine = drawLine;
  m_canvas = canvas;
  setIndex(index);
  // Without a module no list is filled and the dialog is never shown.
  if (!m_node || !m_node->getModule()) {
    reject();  // nothing to edit: report an unchanged edit at once
    return;
  }
  modCommon::SetDialogIcon(this);
  // Lists are filled first because LoadProperties selects the entries that FillModuleLists
  // remembered in loadedEntry.
  FillModuleLists();
  LoadProperties();
  // This clears the changed flag that loading raised through the controls' signals, so a dialog
  // closed untouched saves nothing.
  setChanged(false);
  setWindowTitle(m_node->ModuleName());
  show();
}

flowcore::ModuleObject* ModuleDialogBase::module() const {
  return m_node ? m_node->getModule().get() : nullptr;
}

// ---- link lists ----------------------------------------------------------

void ModuleDialogBase::FillModuleLists() {
  // Each list is emptied and its remembered entry reset, so a refill starts fresh.
  for (LinkList& link : m_links) {
    link.loadedEntry = -1;
    link.list->clear();
  }
  if (!m_canvas) return;
  // Boxes are taken by canvas index from the lower to the upper bound. Empty slots and
  // connected-type boxes are skipped, so a list position need not equal a box index, and the box
  // index is kept as item data.
  for (int i = m_canvas->moduleLowerBound(); i <= m_canvas->moduleUpperBound(); ++i) {
    const VexaModule* box = m_canvas->cmVexaModule(i);
    if (!box || box->ModuleType() == flowcore::mtConnected) continue;
    addLinkEntries(i, box->Caption());
  }
}

void ModuleDialogBase::addLinkEntries(int boxIndex, const QString& caption) {
  for (LinkList& link : m_links) {
    // Every link list gets every box, with the trimmed caption as text and the box index as data.
    link.list->addItem(caption.trimmed(), boxIndex);
    // Only the first box the stored link names is remembered. Later boxes with a matching caption
    // are listed but not chosen.
    if (link.loadedEntry < 0 && linkNamesBox(textProperty(link.property), caption))
      link.loadedEntry = link.list->count() - 1;
  }
}

void ModuleDialogBase::loadLinkLists() {
  for (const LinkList& link : m_links) link.list->setCurrentIndex(link.loadedEntry);
}

// Returns the remembered entry of a list made by createLinkList, and -1 for any other list.
int ModuleDialogBase::loadedEntry(const QComboBox* list) const {
  for (const LinkList& link : m_links)
    if (link.list == list) return link.loadedEntry;
  return -1;
}

// Zeroes this module's row of the line matrix for columns 0 up to the smaller of the canvas and
// matrix upper bounds. It does nothing when there is no matrix or canvas, or when the module's
// index lies beyond the matrix.
void ModuleDialogBase::clearLinkRow() {
  if (!m_drawLine || !m_canvas) return;
  const int last = std::min(m_canvas->moduleUpperBound(), m_drawLine->UpperBound());
  if (index() > m_drawLine->UpperBound()) return;
  for (int j = 0; j <= last; ++j) m_drawLine->setLineMatrix(index(), j, 0);
}

void ModuleDialogBase::saveLinkLists() {
  for (const LinkList& link : m_links) {
    // An empty selection clears the stored link and draws no line.
    if (link.list->currentIndex() < 0) {
      setTextProperty(link.property, QString());
      continue;
    }
    // The link is stored from the list's caption, while the line goes to the box index kept as
    // item data. The line is set only when both the module's index and the target fit within the
    // matrix.
    setTextProperty(link.property, ModuleLinks::linkValue(link.list->currentText()));
    const int target = link.list->currentData().toInt();
    if (m_drawLine && index() <= m_drawLine->UpperBound() && target <= m_drawLine->UpperBound())
      m_drawLine->setLineMatrix(index(), target, 1);
  }
}

// ---- shared fields -------------------------------------------------------

void ModuleDialogBase::loadModuleName() {
  // m_node is not checked here; loadWindow only goes on to loading with a node that holds a
  // module.
  if (m_name) m_name->setText(m_node->ModuleName());
}

void ModuleDialogBase::saveModuleName() {
  if (m_name) m_node->setModuleName(m_name->text());
}

void ModuleDialogBase::loadPrompt() {
  if (!m_prompt) return;
  // The prompt section takes the text-or-file flag, the text and the file name together, and
  // savePrompt writes the same three properties back.
  m_prompt->load(flagProperty(Property::isTextMsg), textProperty(Property::TextToPlay),
                 textProperty(Property::FileName));
}

void ModuleDialogBase::savePrompt() {
  if (!m_prompt) return;
  setFlagProperty(Property::isTextMsg, m_prompt->isTextMsg());
  setTextProperty(Property::TextToPlay, m_prompt->textToPlay());
  setTextProperty(Property::FileName, m_prompt->fileName());
}

// QSpinBox clamps the value into the 1 to 60 range set by createSpinBox, so an unreadable value
// (read as 0) shows as 1.
void ModuleDialogBase::loadSpinBox(QSpinBox* spinBox, const QString& property) {
  spinBox->setValue(numberProperty(property));
}

void ModuleDialogBase::loadCheckBox(QCheckBox* checkBox, const QString& property) {
  checkBox->setChecked(flagProperty(property));
}

// ---- OK ------------------------------------------------------------------

bool ModuleDialogBase::ValidateInput() {
  // Dialogs without a name field, or opened without a canvas, skip the name check.
  if (!m_name || !m_canvas) return true;
  return modCommon::ValidateModuleName(m_node, *m_canvas, m_name->text());
}

void ModuleDialogBase::cmdOk_Click() {
  if (!ValidateInput()) return;
  // An untouched dialog skips SaveProperties, so OK writes nothing into the module and leaves the
  // line matrix as it is.
  if (changed()) SaveProperties();
  accept();
}

// ---- controls ------------------------------------------------------------

QLineEdit* ModuleDialogBase::createNameField(QWidget* parent) {
  m_name = createTextField(QStringLiteral("txtModuleName"), parent);
  return m_name;
}

QLabel* ModuleDialogBase::createSymbol(int moduleType, QWidget* parent) {
  // Each create helper parents its widget to the given widget, or to the dialog when none is
  // given.
  auto* symbol = new QLabel(parent ? parent : this);
  symbol->setObjectName(QStringLiteral("Image1"));
  symbol->setFixedSize(70, 35);
  symbol->setAlignment(Qt::AlignCenter);
  // A missing picture leaves the label blank. Otherwise the picture is scaled to fit 70 by 35,
  // keeping its aspect ratio.
  const QPixmap picture = frmImage::image(frmImage::iconNameForKind(moduleType));
  if (!picture.isNull())
    symbol->setPixmap(
        picture.scaled(symbol->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return symbol;
}

QLineEdit* ModuleDialogBase::createTextField(const QString& objectName, QWidget* parent) {
  auto* field = new QLineEdit(parent ? parent : this);
  field->setObjectName(objectName);
  connect(field, &QLineEdit::textChanged, this, &ModuleDialogBase::markChanged);
  return field;
}

QCheckBox* ModuleDialogBase::createCheckBox(const QString& objectName, const QString& caption,
                                            QWidget* parent) {
  auto* box = new QCheckBox(caption, parent ? parent : this);
  box->setObjectName(objectName);
  connect(box, &QCheckBox::clicked, this, &ModuleDialogBase::markChanged);
  return box;
}

// Each call makes a new prompt section and replaces m_prompt, so only the last section made is
// loaded and saved. The beep check box is handed back through playBeep.
QWidget* ModuleDialogBase::createPlayFrame(QWidget* parent, QCheckBox** playBeep) {
  auto* fraPlay = new QGroupBox(parent ? parent : this);
  fraPlay->setObjectName(QStringLiteral("fraPlay"));
  auto* playLayout = new QVBoxLayout(fraPlay);
  playLayout->addWidget(createPromptSection(fraPlay));
  *playBeep = createCheckBox(QStringLiteral("chkPlayBeep"),
                             QStringLiteral("Play Beep After message"), fraPlay);
  playLayout->addWidget(*playBeep);
  return fraPlay;
}

QSpinBox* ModuleDialogBase::createSpinBox(const QString& objectName, QWidget* parent) {
  auto* spin = new QSpinBox(parent ? parent : this);
  spin->setObjectName(objectName);
  spin->setRange(kSpinMinimum, kSpinMaximum);
  spin->setFixedWidth(56);
  connect(spin, &QSpinBox::valueChanged, this, &ModuleDialogBase::markChanged);
  return spin;
}

QComboBox* ModuleDialogBase::createLinkList(const QString& objectName, const QString& property,
                                            QWidget* parent, int arrayIndex, bool marksChanged) {
  auto* list = new QComboBox(parent ? parent : this);
  list->setObjectName(objectName);
  if (arrayIndex >= 0) list->setProperty("Index", arrayIndex);
  list->setEditable(false);
  list->setMinimumWidth(160);
  // With marksChanged false the list does not raise the changed flag itself, but it still joins
  // m_links and is filled, loaded and saved with the others.
  if (marksChanged) {
    connect(list, &QComboBox::currentIndexChanged, this, &ModuleDialogBase::markChanged);
    connect(list, &QComboBox::activated, this, &ModuleDialogBase::markChanged);
  }
  // The order of registration decides the order in which lists are filled and saved.
  m_links.push_back({list, property, -1});
  return list;
}

PromptSection* ModuleDialogBase::createPromptSection(QWidget* parent) {
  m_prompt = new PromptSection(parent ? parent : this);
  connect(m_prompt, &PromptSection::edited, this, &ModuleDialogBase::markChanged);
  return m_prompt;
}

QLayout* ModuleDialogBase::createButtons() {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  // As the default button, OK runs cmdOk_Click when Enter is pressed.
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  row->addWidget(ok);
  row->addWidget(cancel);
  connect(ok, &QPushButton::clicked, this, &ModuleDialogBase::cmdOk_Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return row;
}

// Interleaves piece i and then filler i. For example, pieces {"Wait", "seconds"} with one spin box
// give "Wait [spin] seconds". An empty piece adds no label, and fillers beyond the number of
// pieces are never added.
QWidget* ModuleDialogBase::createGapRow(const QStringList& pieces, const QList<QWidget*>& fillers,
                                        QWidget* parent) {
  auto* row = new QWidget(parent ? parent : this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].isEmpty()) layout->addWidget(new QLabel(pieces[i], row));
    if (i < fillers.size()) layout->addWidget(fillers[i]);
  }
  layout->addStretch();
  return row;
}

// ---- properties by name ----------------------------------------------------

QString ModuleDialogBase::textProperty(const QString& name) const {
  return m_node ? PropertyReader::textOr(*m_node, name) : QString();
}

bool ModuleDialogBase::flagProperty(const QString& name) const {
  return m_node && PropertyReader::flagOr(*m_node, name);
}

int ModuleDialogBase::numberProperty(const QString& name) const {
  // Reads the value with ValueConversion::toLong, falling back to 0.
  return m_node ? PropertyReader::readOr(*m_node, name, ValueConversion::toLong, 0) : 0;
}

void ModuleDialogBase::setTextProperty(const QString& name, const QString& value) {
  if (m_node) PropertyReader::trySet(*m_node, name, value);
}

void ModuleDialogBase::setFlagProperty(const QString& name, bool value) {
  if (m_node) PropertyReader::trySet(*m_node, name, value);
}

void ModuleDialogBase::setByteProperty(const QString& name, int value) {
  // The value is clamped into 0 to 255 before it is stored as an unsigned byte: 300 is stored as
  // 255 and -4 as 0.
  if (m_node)
    PropertyReader::trySet(
        *m_node, name, QVariant::fromValue<quint8>(static_cast<quint8>(std::clamp(value, 0, 255))));
}

void ModuleDialogBase::setShortProperty(const QString& name, int value) {
  // The value is clamped into the signed 16-bit range, so 40000 is stored as 32767.
  if (m_node)
    PropertyReader::trySet(
        *m_node, name,
        QVariant::fromValue<qint16>(static_cast<qint16>(std::clamp(value, -32768, 32767))));
}
