#pragma once

#include "MessagePresenter.h"

namespace linedeck {

// Real modal message boxes with an OK button and the console's title.
class MessageBoxPresenter : public MessagePresenter {
 public:
  void show(QWidget* parent, QMessageBox::Icon icon, const QString& text) override;
};

}  // namespace linedeck
