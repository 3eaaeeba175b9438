#pragma once

#include <QWidget>

namespace linedeck {

// The start-up picture shown while the console loads; any key closes it.
class FrmSplash : public QWidget {
  Q_OBJECT

 public:
  explicit FrmSplash(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace linedeck
