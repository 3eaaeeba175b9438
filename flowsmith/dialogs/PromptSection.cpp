/*
 * Builds the prompt editor for a module. Two radio buttons choose between text-to-speech and a
 * wave file, and each choice enables only the fields of that kind. load fills the widgets from a
 * module and the getters read them back for saving. Every option click or text change emits
 * edited, so the owning dialog can mark itself changed. Browse goes through the main window's
 * shared file dialog, and Play previews the current choice without touching the module.
 */
#include "PromptSection.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "SharedFileDialog.h"
#include "flowsmith/shell/CommonDialog.h"
#include "flowsmith/shell/modCommon.h"

namespace {

// Both options share the object name optTTS and differ only by their Index property (0 for text, 1
// for wave file), like a control array.
QRadioButton* option(const QString& caption, int index, QWidget* parent) {
  auto* button = new QRadioButton(caption, parent);
  button->setObjectName(QStringLiteral("optTTS"));
  button->setProperty("Index", index);
  return button;
}

}  // namespace

PromptSection::PromptSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PromptSection"));
  m_optText = option(QStringLiteral("Text To Speech"), 0, this);
  m_optWave = option(QStringLiteral("Wave File"), 1, this);
  m_lblWaveFile = new QLabel(QStringLiteral("Sound File"), this);
  m_lblWaveFile->setObjectName(QStringLiteral("lblWaveFile"));
  m_txtWaveFile = new QLineEdit(this);
  m_txtWaveFile->setObjectName(QStringLiteral("txtWaveFile"));
  m_cmdBrowse = new QPushButton(QStringLiteral("..."), this);
  m_cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
  m_cmdBrowse->setFixedWidth(32);
  m_cmdPlay = new QPushButton(QStringLiteral("&Play"), this);
  m_cmdPlay->setObjectName(QStringLiteral("cmdPlay"));
  m_lblTTS = new QLabel(QStringLiteral("Text To Speech"), this);
  m_lblTTS->setObjectName(QStringLiteral("lblTTS"));
  m_txtTTS = new QPlainTextEdit(this);
  m_txtTTS->setObjectName(QStringLiteral("txtTTS"));
  // With no scroll bars and a fixed 70-pixel height, the text box stays the same size in the grid.
  m_txtTTS->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_txtTTS->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_txtTTS->setFixedHeight(70);
  // Tab leaves the field (a tab character would be saved and spoken).
  m_txtTTS->setTabChangesFocus(true);

  // Row 0 holds the two options and Play. Rows 1 and 2 hold the wave label, field and browse
  // button. Rows 3 and 4 hold the text label and box across all three columns.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(m_optText, 0, 0);
  grid->addWidget(m_optWave, 0, 1);
  grid->addWidget(m_cmdPlay, 0, 2, Qt::AlignRight);
  grid->addWidget(m_lblWaveFile, 1, 0, 1, 3);
  grid->addWidget(m_txtWaveFile, 2, 0, 1, 2);
  grid->addWidget(m_cmdBrowse, 2, 2, Qt::AlignLeft);
  grid->addWidget(m_lblTTS, 3, 0, 1, 3);
  grid->addWidget(m_txtTTS, 4, 0, 1, 3);

  connect(m_optText, &QRadioButton::clicked, this, &PromptSection::optTTS_Click);
  connect(m_optWave, &QRadioButton::clicked, this, &PromptSection::optTTS_Click);
  connect(m_txtWaveFile, &QLineEdit::textChanged, this, &PromptSection::edited);
  connect(m_txtTTS, &QPlainTextEdit::textChanged, this, &PromptSection::edited);
  connect(m_cmdBrowse, &QPushButton::clicked, this, &PromptSection::cmdBrowse_Click);
  connect(m_cmdPlay, &QPushButton::clicked, this, &PromptSection::cmdPlay_Click);
}

void PromptSection::load(bool isTextMsg, const QString& textToPlay, const QString& fileName) {
  (isTextMsg ? m_optText : m_optWave)->setChecked(true);
  // setChecked does not emit clicked, so the enabling is run here by hand. This call emits edited,
  // and so do the two setters below through their textChanged signals.
  optTTS_Click();
  m_txtTTS->setPlainText(textToPlay);
  m_txtWaveFile->setText(fileName);
}

// Only the text option is read, so with neither option checked the prompt counts as a wave file.
bool PromptSection::isTextMsg() const { return m_optText->isChecked(); }
QString PromptSection::textToPlay() const { return m_txtTTS->toPlainText(); }
QString PromptSection::fileName() const { return m_txtWaveFile->text(); }

void PromptSection::optTTS_Click() {
  // Only the chosen kind's fields are enabled. The other kind's text is kept and is still returned
  // by its getter.
  const bool wave = m_optWave->isChecked();
  m_lblWaveFile->setEnabled(wave);
  m_txtWaveFile->setEnabled(wave);
  m_cmdBrowse->setEnabled(wave);
  m_lblTTS->setEnabled(!wave);
  m_txtTTS->setEnabled(!wave);
  emit edited();
}

// On the main window's shared file dialog, so the next browse of another
// field starts from this choice. A cancelled file dialog leaves the field as
// it was.
void PromptSection::cmdBrowse_Click() {
  CommonDialog& dialog = SharedFileDialog::of(this);
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  dialog.Filter = QStringLiteral("Wav Files (*.wav)|*.wav");
  dialog.DialogTitle = QStringLiteral("Select Wav File");
  // The name is cleared first so that any name present after ShowOpen comes from this browse, not
  // from an earlier use of the shared dialog.
  dialog.FileName.clear();
  dialog.FilterIndex = 1;
  dialog.ShowOpen(window());
  if (!dialog.FileName.isEmpty()) m_txtWaveFile->setText(dialog.FileName);
}

// The preview neither saves nor marks the dialog changed.
void PromptSection::cmdPlay_Click() {
  // Text is spoken exactly as typed, while the file name is trimmed of blanks at its ends before
  // playing.
  if (m_optText->isChecked())
    modCommon::SpeakText(m_txtTTS->toPlainText());
  else
    modCommon::PlayWaveFile(m_txtWaveFile->text().trimmed());
}
