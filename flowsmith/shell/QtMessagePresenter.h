#pragma once

#include <memory>

#include "MessagePresenter.h"

// Modal QMessageBox with the program's icon, at least as wide as a window
// manager needs to show its whole title beside the title bar's buttons.
class QtMessagePresenter : public MessagePresenter {
 public:
  QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                   const QString& text,
                                   QMessageBox::StandardButtons buttons) override;

  // The box show() runs, built but not shown.
  static std::unique_ptr<QMessageBox> makeBox(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons);
  // The least width that shows the title whole in a window manager's title
  // bar: the title in a bold title font, the bar's buttons and its margins.
  static int widthForTitle(const QString& title);
};
