/*
 * Builds the start module's dialog around one link list naming the next module. That list is
 * created unwatched, so OK decides whether to save by comparing the selection with the entry shown
 * at load. Saving only rewrites the link row.
 */
#include "frmPropConnect.h"

#include "flowcore/modules/ModuleProperty.h"

using Property = flowcore::ModuleProperty;

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

frmPropConnect::frmPropConnect(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropConnect"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("On connect goto"), this));
  m_cboCurrModule =
      createLinkList(QStringLiteral("cboCurrModule"), Property::NextModule, nullptr, -1, false);
  row->addWidget(m_cboCurrModule, 1);
  layout->addLayout(row);
  layout->addLayout(createButtons());
}

void frmPropConnect::LoadProperties() { loadLinkLists(); }

void frmPropConnect::cmdOk_Click() {
  // A selection that is unchanged, including one moved away and back, closes the dialog without
  // saving.
  if (m_cboCurrModule->currentIndex() != loadedEntry(m_cboCurrModule)) {
    setChanged(true);
    SaveProperties();
  }
  accept();
}

void frmPropConnect::SaveProperties() {
  clearLinkRow();
  saveLinkLists();
}
