#pragma once

#include <QString>
#include <QVariantList>

// A statement for a database whose "?" marks take `values` in order.
struct SqlStatement {
  QString text;
  QVariantList values;

  // The values for a log line: numbers as they are, texts quoted as SQL
  // writes them, so that the log shows what was bound without pasting it.
  QString valuesText() const;
};
