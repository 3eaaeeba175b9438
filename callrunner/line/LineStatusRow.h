#pragma once

#include <QString>
#include <functional>

// The line's row in the console's status grid: its row number, the address
// the line answers on and the line's state. The row belongs to the line, not
// to a call: it keeps its number across calls and every call's states are
// written to its status cell.
class LineStatusRow {
 public:
  // Writes one cell of a row in the console's status grid.
  using CellWriter = std::function<void(int row, int column, const QString& text)>;

  static constexpr int kRowNumberColumn = 0;
  static constexpr int kAddressColumn = 1;
  static constexpr int kStatusColumn = 2;

  explicit LineStatusRow(CellWriter grid) : grid_(std::move(grid)) {}

  void setRowNumber(int row) { row_ = row; }
  // The row number as the grid and the recordings' file names have always
  // carried it (a 16-bit number).
  qint16 rowNumber() const { return static_cast<qint16>(row_); }

  // The row number and address cells, as the line shows itself once it has
  // started (or failed to).
  void writeIdentity(const QString& address);
  void writeStatus(const QString& text) { writeCell(kStatusColumn, text); }

 private:
  void writeCell(int column, const QString& text);

  CellWriter grid_;
  int row_ = 0;
};
