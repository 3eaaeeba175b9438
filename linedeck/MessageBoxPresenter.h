#pragma once

#include "MessagePresenter.h"

namespace linedeck {

// Real modal message boxes with an OK button, the console's title and icon.
class MessageBoxPresenter : public MessagePresenter {
 public:
  void show(QWidget* parent, QMessageBox::Icon icon, const QString& text) override;

  // Gives the box the console's icon and a width that shows its whole title
  // in a window manager's title bar, beside the bar's icon and buttons.
  static void fitTitle(QMessageBox& box);
  // That width: the title's text, the window frame and the title bar's
  // icon and buttons, by the style's measures.
  static int widthForTitle(const QWidget& box);
};

}  // namespace linedeck
