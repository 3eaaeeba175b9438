#pragma once

#include <QList>
#include <QObject>

class QTableWidget;

namespace linedeck {

// Keeps a grid's column widths at fixed shares of its width, also after the
// grid is resized (shares in thousandths of the width).
class ColumnShares : public QObject {
  Q_OBJECT

 public:
  ColumnShares(QTableWidget* grid, QList<int> thousandths);

  // Sets the widths for the grid's present width.
  void apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTableWidget* grid_;
  QList<int> thousandths_;
};

}  // namespace linedeck
