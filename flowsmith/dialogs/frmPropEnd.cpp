/*
 * Shows only the prompt section, inside a frame, and loads and saves nothing else. Saving calls
 * clearLinkRow before savePrompt, and neither load nor save reads or writes the module name.
 */
#include "frmPropEnd.h"

#include <QGroupBox>
#include <QVBoxLayout>

#include "PromptSection.h"

frmPropEnd::frmPropEnd(QWidget* owner) : ModuleDialogBase(owner) {
  setObjectName(QStringLiteral("frmPropEnd"));
  setWindowTitle(QStringLiteral("End Call"));
  auto* layout = new QVBoxLayout(this);
  auto* frame = new QGroupBox(this);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->addWidget(createPromptSection(frame));
  layout->addWidget(frame);
  layout->addLayout(createButtons());
}

void frmPropEnd::LoadProperties() { loadPrompt(); }

void frmPropEnd::SaveProperties() {
  clearLinkRow();
  savePrompt();
}
