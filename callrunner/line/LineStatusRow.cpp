/*
 * Writes the line's cells through the grid writer, doing nothing when none was given.
 */
#include "LineStatusRow.h"

void LineStatusRow::writeIdentity(const QString& address) {
  writeCell(kRowNumberColumn, QString::number(row_));
  writeCell(kAddressColumn, address);
}

void LineStatusRow::writeCell(int column, const QString& text) {
  if (grid_) grid_(rowNumber(), column, text);
}
