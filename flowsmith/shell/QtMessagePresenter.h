#pragma once

#include "MessagePresenter.h"

// Modal QMessageBox.
class QtMessagePresenter : public MessagePresenter {
 public:
  QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                   const QString& text,
                                   QMessageBox::StandardButtons buttons) override;
};
