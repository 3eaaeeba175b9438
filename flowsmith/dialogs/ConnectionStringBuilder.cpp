/*
 * Lets the user pick one of three connection kinds with radio buttons and turns the matching
 * widgets into a connection string. The constructor fills the two combo boxes from OdbcCatalog,
 * lays out the grid, picks a starting option and wires each radio button's toggled signal to
 * updateEnabled. updateEnabled enables only the widgets of the checked option. connectionString
 * reads the checked option's widgets afresh on each call. Test Connection opens a QueryConnection
 * with that string and reports the outcome, and OK accepts only when the string is not empty.
 */
#include "ConnectionStringBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "FormRows.h"
#include "OdbcCatalog.h"
#include "SharedFileDialog.h"
#include "flowcore/query/QueryConnection.h"
#include "flowsmith/shell/CommonDialog.h"
#include "flowsmith/shell/DesignerServices.h"
#include "flowsmith/shell/frmAppMain.h"

ConnectionStringBuilder::ConnectionStringBuilder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConnectionStringBuilder"));
  setWindowTitle(QStringLiteral("Connection String"));
  optDataSource = new QRadioButton(QStringLiteral("ODBC data source"), this);
  optDataSource->setObjectName(QStringLiteral("optDataSource"));
  optDriver = new QRadioButton(QStringLiteral("ODBC driver"), this);
  optDriver->setObjectName(QStringLiteral("optDriver"));
  optSqliteFile = new QRadioButton(QStringLiteral("SQLite file"), this);
  optSqliteFile->setObjectName(QStringLiteral("optSqliteFile"));
  cboDataSource = new QComboBox(this);
  cboDataSource->setObjectName(QStringLiteral("cboDataSource"));
  cboDataSource->addItems(OdbcCatalog::dataSources());
  cboDriver = new QComboBox(this);
  cboDriver->setObjectName(QStringLiteral("cboDriver"));
  cboDriver->addItems(OdbcCatalog::drivers());
  txtServer = new QLineEdit(this);
  txtServer->setObjectName(QStringLiteral("txtServer"));
  txtPort = new QLineEdit(this);
  txtPort->setObjectName(QStringLiteral("txtPort"));
  // Typing is limited to whole numbers from 1 to 65535. An empty field is still allowed and is
  // then left out of the string.
  txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
  txtDatabase = new QLineEdit(this);
  txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
  txtUser = new QLineEdit(this);
  txtUser->setObjectName(QStringLiteral("txtUser"));
  txtSqliteFile = new QLineEdit(this);
  txtSqliteFile->setObjectName(QStringLiteral("txtSqliteFile"));
  txtSqliteFile->setMinimumWidth(300);
  cmdBrowseFile = FormRows::button(this, QStringLiteral("cmdBrowseFile"), QStringLiteral("..."));

  auto* grid = new QGridLayout;
  grid->addWidget(optDataSource, 0, 0);
  grid->addWidget(cboDataSource, 0, 1, 1, 2);
  grid->addWidget(optDriver, 1, 0);
  grid->addWidget(cboDriver, 1, 1, 1, 2);
  // Server, port, database and user take rows 2 to 5, each with a right-aligned label in column 0
  // and the field spanning columns 1 and 2. The loop leaves row at 6, where the SQLite row goes.
  int row = 2;
  for (const auto& [caption, field] : {std::pair{"Server", txtServer},
                                       {"Port", txtPort},
                                       {"Database", txtDatabase},
                                       {"User", txtUser}}) {
    grid->addWidget(new QLabel(QLatin1String(caption), this), row, 0, Qt::AlignRight);
    grid->addWidget(field, row++, 1, 1, 2);
  }
  grid->addWidget(optSqliteFile, row, 0);
  grid->addWidget(txtSqliteFile, row, 1);
  grid->addWidget(cmdBrowseFile, row, 2);

  QPushButton* test =
      FormRows::button(this, QStringLiteral("cmdTest"), QStringLiteral("&Test Connection"));
  QPushButton* ok = FormRows::button(this, QStringLiteral("cmdOk"), QStringLiteral("&Ok"));
  QPushButton* cancel =
      FormRows::button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(test);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  (cboDataSource->count() > 0 ? optDataSource : optSqliteFile)->setChecked(true);
  // The toggled signals are connected only after the starting option is set, so this explicit call
  // is what first enables the right widgets. When no data source is listed, the SQLite option
  // starts checked.
  updateEnabled();
  // Checking one radio button also unchecks another, so a change fires toggled twice.
  // updateEnabled reads all three states, so each call gives the same result.
  for (QRadioButton* option : {optDataSource, optDriver, optSqliteFile})
    connect(option, &QRadioButton::toggled, this, &ConnectionStringBuilder::updateEnabled);
  connect(cmdBrowseFile, &QPushButton::clicked, this, &ConnectionStringBuilder::browseSqliteFile);
  connect(test, &QPushButton::clicked, this, &ConnectionStringBuilder::testConnection);
  connect(ok, &QPushButton::clicked, this, &ConnectionStringBuilder::acceptWhenComplete);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString ConnectionStringBuilder::connectionString() const {
  // A blank or whitespace-only data source name gives an empty string, which acceptWhenComplete
  // treats as incomplete. Otherwise the DSN pair is built from the name as shown.
  if (optDataSource->isChecked()) {
    const QString name = cboDataSource->currentText();
    return name.trimmed().isEmpty() ? QString()
                                    : OdbcCatalog::attribute(QStringLiteral("DSN"), name);
  }
  if (optDriver->isChecked()) {
    const QString driver = cboDriver->currentText();
    if (driver.trimmed().isEmpty()) return QString();
    // Driver names are always braced, as ODBC managers expect.
    QString text = QStringLiteral("DRIVER={") +
                   QString(driver).replace(QLatin1Char('}'), QStringLiteral("}}")) +
                   QLatin1Char('}');
    // A closing brace inside the driver name is doubled so the braced value still ends at the last
    // brace: a driver named A}B is written DRIVER={A}}B}. Each field below is appended as ";" plus
    // its attribute only when its text is not blank, using the untrimmed text.
    for (const auto& [key, field] : {std::pair{"SERVER", txtServer},
                                     {"PORT", txtPort},
                                     {"DATABASE", txtDatabase},
                                     {"UID", txtUser}}) {
      if (!field->text().trimmed().isEmpty())
        text += QLatin1Char(';') + OdbcCatalog::attribute(QLatin1String(key), field->text());
    }
    return text;
  }
  // With the SQLite option the string is the trimmed file path alone, so an empty field gives an
  // empty string.
  return txtSqliteFile->text().trimmed();
}

// Each widget is enabled only while its own option is checked. A disabled widget keeps its text,
// but connectionString ignores it because it reads only the checked option.
void ConnectionStringBuilder::updateEnabled() {
  cboDataSource->setEnabled(optDataSource->isChecked());
  cboDriver->setEnabled(optDriver->isChecked());
  for (QLineEdit* field : {txtServer, txtPort, txtDatabase, txtUser})
    field->setEnabled(optDriver->isChecked());
  txtSqliteFile->setEnabled(optSqliteFile->isChecked());
  cmdBrowseFile->setEnabled(optSqliteFile->isChecked());
}

void ConnectionStringBuilder::browseSqliteFile() {
  // The file dialog object comes from SharedFileDialog::of for the parent widget, so its flags,
  // filter, title and file name are set here before it is shown.
  CommonDialog& dialog = SharedFileDialog::of(parentWidget());
  dialog.Flags = SharedFileDialog::kMustExistExplorer;
  dialog.Filter = QStringLiteral(
      "SQLite Files (*.db *.sqlite *.sqlite3)|*.db *.sqlite *.sqlite3|"
      "All Files (*)|*");
  dialog.FilterIndex = 1;
  dialog.DialogTitle = QStringLiteral("Select Database File");
  dialog.FileName = txtSqliteFile->text();
  dialog.ShowOpen(this);
  // An empty FileName after ShowOpen counts as a cancel and leaves the field as it was. The dialog
  // starts on the path already typed.
  if (dialog.FileName.isEmpty()) return;
  txtSqliteFile->setText(dialog.FileName);
}

void ConnectionStringBuilder::testConnection() {
  // A local connection is opened with the current string, even an empty one, and goes out of scope
  // when the method returns. On failure the message appends lastError.
  flowcore::QueryConnection connection;
  const bool opened = connection.open(connectionString());
  const QString text = opened ? QStringLiteral("Test connection succeeded.")
                              : QStringLiteral("Test connection failed: ") + connection.lastError();
  // Success shows an information icon and failure a critical one, both under the program title.
  DesignerServices::messages().show(this, opened ? QMessageBox::Information : QMessageBox::Critical,
                                    frmAppMain::programTitle(), text, QMessageBox::Ok);
}

// An empty string leaves the dialog open with no message. Any non-empty string is accepted without
// being tested.
void ConnectionStringBuilder::acceptWhenComplete() {
  if (connectionString().isEmpty()) return;
  accept();
}
