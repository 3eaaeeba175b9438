#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdio>

// Figures by row and run, printed as one Markdown table at the end, so that
// runs read side by side (rows and columns in the order they first appear).
class ReportTable {
 public:
  void set(const QString& column, const QString& row, const QString& value);
  bool isEmpty() const { return columns_.isEmpty(); }
  void print(std::FILE* out) const;

 private:
  QStringList columns_;
  QStringList rows_;
  QHash<QPair<QString, QString>, QString> cells_;  // (column, row) -> value
};
