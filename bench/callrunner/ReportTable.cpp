/*
 * Collects string cells keyed by column and row, then prints them as a Markdown table with one
 * column per run. The first column lists the row names in first-seen order.
 */
#include "ReportTable.h"

void ReportTable::set(const QString& column, const QString& row, const QString& value) {
  if (!columns_.contains(column)) columns_ << column;
  if (!rows_.contains(row)) rows_ << row;
  cells_.insert({column, row}, value);
}

void ReportTable::print(std::FILE* out) const {
  QString text = QStringLiteral("| figure |");
  QString rule = QStringLiteral("|---|");
  for (const QString& column : columns_) {
    text += QStringLiteral(" %1 |").arg(column);
    rule += QStringLiteral("---|");
  }
  text += QStringLiteral("\n") + rule + QStringLiteral("\n");
  for (const QString& row : rows_) {
    text += QStringLiteral("| %1 |").arg(row);
    for (const QString& column : columns_)
      text += QStringLiteral(" %1 |").arg(cells_.value({column, row}, QStringLiteral("-")));
    text += QStringLiteral("\n");
  }
  std::fputs(text.toUtf8().constData(), out);
  std::fflush(out);
}
