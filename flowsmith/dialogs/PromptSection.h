#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The prompt of a module: spoken text or a wave file, with a browse button
// for the file and a preview. Any edit the author makes emits edited().
class PromptSection : public QWidget {
  Q_OBJECT

 public:
  explicit PromptSection(QWidget* parent = nullptr);

  // Shows a module's prompt; the option handling runs once.
  void load(bool isTextMsg, const QString& textToPlay, const QString& fileName);

  bool isTextMsg() const;
  QString textToPlay() const;
  QString fileName() const;

 signals:
  void edited();

 private:
  void optTTS_Click();
  void cmdBrowse_Click();
  void cmdPlay_Click();

  QRadioButton* m_optText = nullptr;
  QRadioButton* m_optWave = nullptr;
  QLabel* m_lblWaveFile = nullptr;
  QLineEdit* m_txtWaveFile = nullptr;
  QPushButton* m_cmdBrowse = nullptr;
  QLabel* m_lblTTS = nullptr;
  QPlainTextEdit* m_txtTTS = nullptr;
  QPushButton* m_cmdPlay = nullptr;
};
