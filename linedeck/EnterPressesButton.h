#pragma once

#include <QObject>

class QWidget;

namespace linedeck {

// Enter or Return on a focused button presses it, as Space does. The
// console's buttons are not dialog default buttons (Enter in a field must
// not press one), so Qt alone leaves Enter on them unanswered.
class EnterPressesButton : public QObject {
  Q_OBJECT

 public:
  // Watches every button inside window, present now.
  static void installOn(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit EnterPressesButton(QObject* parent) : QObject(parent) {}
};

}  // namespace linedeck
