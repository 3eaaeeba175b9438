#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace linedeck {

// Where the console's message boxes go. The console shows every message
// through current(); tests install a presenter of their own that answers
// the boxes instead of a person.
class MessagePresenter {
 public:
  // Every message box of the console carries this title.
  static const QString kTitle;

  virtual ~MessagePresenter();

  // Shows the text with the icon and waits until it is acknowledged.
  virtual void show(QWidget* parent, QMessageBox::Icon icon, const QString& text) = 0;

  // The installed presenter; real message boxes when none is installed.
  static MessagePresenter& current();
  // Installs a presenter (not owned); nullptr goes back to real boxes.
  static void install(MessagePresenter* presenter);

  // current().show(...)
  static void showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& text);
};

}  // namespace linedeck
