#pragma once

#include <QString>

class QGridLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Building blocks of the data and service dialogs: labelled rows in a grid
// and the multi-line text fields.
class FormRows {
 public:
  // The label in column 0, the field in column 1 and, when given, a button
  // (a browse "...") in column 2. Returns the next free row.
  static int add(QGridLayout* grid, int row, const QString& label, QWidget* field,
                 QWidget* button = nullptr);
  // A multi-line text field, with a vertical scroll bar only when asked.
  static QPlainTextEdit* multiLine(QWidget* parent, const QString& objectName,
                                   bool verticalScrollBar);
  static QPushButton* button(QWidget* parent, const QString& objectName, const QString& caption);
};
