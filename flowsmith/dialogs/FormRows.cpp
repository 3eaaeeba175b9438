/*
 * Static helpers that build form widgets in one style. add puts a label, a field and an optional
 * button on one grid row and returns the next row, so calls chain. multiLine makes a text field
 * without horizontal scrolling, and button makes a named push button.
 */
#include "FormRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

int FormRows::add(QGridLayout* grid, int row, const QString& label, QWidget* field,
                  QWidget* button) {
  auto* caption = new QLabel(label, grid->parentWidget());
  caption->setBuddy(field);
  grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
  // Without a button the field spans columns 1 and 2, so it lines up with rows that do have one.
  grid->addWidget(field, row, 1, 1, button ? 1 : 2);
  if (button) grid->addWidget(button, row, 2, Qt::AlignTop);
  return row + 1;
}

QPlainTextEdit* FormRows::multiLine(QWidget* parent, const QString& objectName,
                                    bool verticalScrollBar) {
  auto* field = new QPlainTextEdit(parent);
  field->setObjectName(objectName);
  field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setVerticalScrollBarPolicy(verticalScrollBar ? Qt::ScrollBarAsNeeded
                                                      : Qt::ScrollBarAlwaysOff);
  // Tab moves the focus instead of inserting a tab character.
  field->setTabChangesFocus(true);
  field->setMinimumSize(320, 90);
  return field;
}

QPushButton* FormRows::button(QWidget* parent, const QString& objectName, const QString& caption) {
  auto* pushButton = new QPushButton(caption, parent);
  pushButton->setObjectName(objectName);
  return pushButton;
}
