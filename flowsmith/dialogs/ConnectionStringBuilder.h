#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;

// Builds a query module's connection string: an ODBC data source, an ODBC
// driver with its database, or an SQLite file. "Test Connection" opens it
// the way a call will. No password is asked for: it would be stored in the
// script in the clear; a data source keeps its credentials in the ODBC
// configuration instead.
class ConnectionStringBuilder : public QDialog {
  Q_OBJECT

 public:
  explicit ConnectionStringBuilder(QWidget* parent);

  // The string for the present choices; "" when the chosen one is blank.
  QString connectionString() const;

 private:
  void browseSqliteFile();
  void testConnection();
  void acceptWhenComplete();
  void updateEnabled();

  QRadioButton* optDataSource = nullptr;
  QRadioButton* optDriver = nullptr;
  QRadioButton* optSqliteFile = nullptr;
  QComboBox* cboDataSource = nullptr;
  QComboBox* cboDriver = nullptr;
  QLineEdit* txtDatabase = nullptr;
  QLineEdit* txtSqliteFile = nullptr;
};
