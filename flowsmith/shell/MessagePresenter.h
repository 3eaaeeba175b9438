#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Shows the designer's message boxes and returns the button the author chose.
// Tests put a scripted stand-in in its place.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;

  virtual QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons) = 0;
};
