#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Builds a query module's connection string: an ODBC data source, an ODBC
// driver with the usual fields of a database server (server, port, database,
// user; a file-based driver takes the file as its database), or an SQLite
// file. "Test Connection" opens it the way a call will. No password is asked
// for: it would be stored in the script in the clear; a data source keeps
// its credentials in the ODBC configuration instead, and an author who wants
// one in the script types it into the connection string field.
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
  QLineEdit* txtServer = nullptr;
  QLineEdit* txtPort = nullptr;
  QLineEdit* txtDatabase = nullptr;
  QLineEdit* txtUser = nullptr;
  QLineEdit* txtSqliteFile = nullptr;
  QPushButton* cmdBrowseFile = nullptr;
};
