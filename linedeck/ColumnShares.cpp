/*
 * Sets a table's column widths from thousandth shares of its width, at construction and on each
 * resize of the grid, whose child it is.
 */
#include "ColumnShares.h"

#include <QEvent>
#include <QTableWidget>

namespace linedeck {

ColumnShares::ColumnShares(QTableWidget* grid, QList<int> thousandths)
    : QObject(grid), grid_(grid), thousandths_(std::move(thousandths)) {
  grid_->installEventFilter(this);
  apply();
}

void ColumnShares::apply() {
  const int width = grid_->width();
  for (int column = 0; column < thousandths_.size(); ++column)
    grid_->setColumnWidth(column, width * thousandths_[column] / 1000);
}

bool ColumnShares::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::Resize) apply();
  return QObject::eventFilter(watched, event);
}

}  // namespace linedeck
