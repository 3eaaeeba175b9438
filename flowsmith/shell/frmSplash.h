#pragma once

#include <QDialog>

// The splash window shown while the designer starts; it is also the About
// box, which a key press or a mouse click closes.
class frmSplash : public QDialog {
  Q_OBJECT

 public:
  explicit frmSplash(QWidget* parent = nullptr);

  // Shows the window modally; with ablnUnloadOnMouseClick a key press or a
  // mouse button press in it closes it.
  void ShowMe(bool ablnUnloadOnMouseClick = false);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool m_unloadOnMouseClick = false;
};
