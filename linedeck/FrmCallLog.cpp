/*
 * Shows one day's rows of the CallLog table in a modal grid, plays a row's recording, and deletes
 * rows together with their recording files. The Show, Play, Delete and Delete All handlers run
 * inside ConsoleFailure::guard, read the grid's current row, and address the database row by the
 * rowid stored on that row's number cell. The flow path is kept in a hidden column and shown
 * beside the grid when a row is clicked. rowSelected_ records whether a row was picked since the
 * last fill, and only Delete checks it.
 */
#include "FrmCallLog.h"

#include <QDateEdit>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ColumnShares.h"
#include "ConsoleFailure.h"
#include "ConsoleIcon.h"
#include "EnterPressesButton.h"
#include "MessagePresenter.h"
#include "ModGeneral.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsLog.h"

namespace linedeck {
namespace {

// The database rowid rides on each number cell under this role, since the S.No shown is only the
// row's position.
constexpr int kRowIdRole = Qt::UserRole;
// Must match the six header labels and the six shares given to ColumnShares.
constexpr int kColumnCount = 6;

// The calls of one day in the order they were written. The date is bound,
// and the row id tells each call apart, also calls without a recording.
const char kDaySelect[] =
    "SELECT rowid, ScriptName, CallerId, CallTime, RecFileName, FlowPath FROM CallLog "
    "WHERE substr(CallTime, 1, 10) = ? ORDER BY rowid";
// Deletes one call by the rowid taken from the grid, so calls with the same caller and time stay
// apart.
const char kDeleteCall[] = "DELETE FROM CallLog WHERE rowid = ?";

void log(const QString& line) { lineconf::clsLog::instance().setLog(line); }

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* result = new QPushButton(caption, parent);
  result->setObjectName(name);
  // Not auto-default, so no button becomes the dialog's default; EnterPressesButton gives Enter to
  // the focused one instead.
  result->setAutoDefault(false);
  return result;
}

}  // namespace

FrmCallLog::FrmCallLog(ModGeneral& modGeneral, QWidget* parent)
    : QDialog(parent), modGeneral_(modGeneral) {
  setObjectName(QStringLiteral("FrmCallLog"));
  setWindowTitle(QStringLiteral("Call Log"));
  setModal(true);
  setWindowIcon(ConsoleIcon::icon());
  buildWindow();
  // Called after buildWindow, because it watches only the buttons that exist at that moment.
  EnterPressesButton::installOn(this);
  resize(760, 420);
  // Loads today's calls at once, so the dialog opens filled.
  Form_Load();
}

void FrmCallLog::buildWindow() {
  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  dtpDate_ = new QDateEdit(frame);
  dtpDate_->setObjectName(QStringLiteral("DtpDate"));
  dtpDate_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dtpDate_->setCalendarPopup(true);
  QPushButton* show = button(QStringLiteral("cmdShow1"), QStringLiteral("&Show Messages"), frame);

  grid_ = new QTableWidget(0, kColumnCount, frame);
  grid_->setObjectName(QStringLiteral("GrgCallLog"));
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The visible columns take 990 of the 1000 thousandths; the hidden flow column gets none.
  columns_ = new ColumnShares(grid_, {100, 200, 150, 250, 290, 0});

  txtFlowPath_ = new QPlainTextEdit(frame);
  txtFlowPath_->setObjectName(QStringLiteral("TxtFlowPath"));
  txtFlowPath_->setReadOnly(true);

  QPushButton* play = button(QStringLiteral("cmdPlay"), QStringLiteral("&Play"), frame);
  QPushButton* del = button(QStringLiteral("cmdDel"), QStringLiteral("&Delete"), frame);
  QPushButton* delAll = button(QStringLiteral("cmdDelAll"), QStringLiteral("Delete &All"), frame);
  QPushButton* close = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"), frame);

  auto* top = new QHBoxLayout;
  top->addWidget(dtpDate_);
  top->addWidget(show);
  top->addStretch();
  auto* flow = new QVBoxLayout;
  flow->addWidget(new QLabel(QStringLiteral("Call Flow "), frame));
  flow->addWidget(txtFlowPath_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(grid_, 3);
  middle->addLayout(flow, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(play);
  bottom->addStretch();
  bottom->addWidget(del);
  bottom->addWidget(delAll);
  bottom->addWidget(close);

  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->addLayout(top);
  frameLayout->addLayout(middle, 1);
  frameLayout->addLayout(bottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);

  // Wraps a member handler in ConsoleFailure::guard under the given operation name; the inner
  // lambda captures by reference, and guard calls it before the outer lambda returns.
  auto guarded = [this](const char* operation, void (FrmCallLog::*handler)()) {
    return [this, operation, handler] {
      ConsoleFailure::guard(this, QString::fromLatin1(operation), [&] { (this->*handler)(); });
    };
  };
  connect(show, &QPushButton::clicked, this, guarded("Call Log Show", &FrmCallLog::cmdShow1_Click));
  // The cell click runs unguarded; GrgCallLog_Click only reads the grid and sets the flow text.
  connect(grid_, &QTableWidget::cellClicked, this, [this] { GrgCallLog_Click(); });
  connect(play, &QPushButton::clicked, this, guarded("Call Log Play", &FrmCallLog::cmdPlay_Click));
  connect(del, &QPushButton::clicked, this, guarded("Call Log Delete", &FrmCallLog::cmdDel_Click));
  connect(delAll, &QPushButton::clicked, this,
          guarded("Call Log Delete All", &FrmCallLog::cmdDelAll_Click));
  connect(close, &QPushButton::clicked, this, &FrmCallLog::accept);
}

void FrmCallLog::Form_Load() {
  dtpDate_->setDate(QDate::currentDate());
  setUpGrid();
  // Guarded like the Show button, so a failure while loading is reported and the dialog still
  // opens.
  ConsoleFailure::guard(this, QStringLiteral("Call Log Show"), [this] { cmdShow1_Click(); });
}

void FrmCallLog::setUpGrid() {
  grid_->clearContents();
  grid_->setRowCount(0);
  grid_->setHorizontalHeaderLabels({QStringLiteral("S.No"), QStringLiteral("Script File"),
                                    QStringLiteral("Caller Id"), QStringLiteral("Call Time"),
                                    QStringLiteral("Record File Name"),
                                    QStringLiteral("Flow Path")});
  // The flow path stays in the model while hidden, so cellText can still read it for the side box.
  grid_->setColumnHidden(FlowColumn, true);
  // Sets widths for the grid's present width; later resizes are handled by ColumnShares itself.
  columns_->apply();
}

void FrmCallLog::cmdShow1_Click() {
  fillGrid(dtpDate_->date());
  // Selecting the first row also fills the flow box and marks a row as selected; with no rows the
  // box keeps the text it had.
  if (grid_->rowCount() >= 1) {
    grid_->setCurrentCell(0, NumberColumn);
    GrgCallLog_Click();
  }
}

void FrmCallLog::fillGrid(const QDate& date) {
  // Without an open connection nothing is read and the grid keeps the rows it had.
  if (!modGeneral_.OpenConnection()) return;
  QSqlQuery query(modGeneral_.connection());
  // Forward-only, as the rows are read once, in order.
  query.setForwardOnly(true);
  query.prepare(QString::fromLatin1(kDaySelect));
  // The query compares the first ten characters of CallTime with this string, so it must use the
  // same dd/MM/yyyy form as the stored text.
  query.addBindValue(date.toString(QStringLiteral("dd/MM/yyyy")));
  if (!query.exec()) {
    ConsoleFailure::report(
        this, QStringLiteral("Call Log Show"),
        QStringLiteral("The call log cannot be read: ") + query.lastError().text());
    return;
  }
  // Old rows go only after the query succeeded, so a failed read leaves the previous rows shown.
  grid_->setRowCount(0);
  rowSelected_ = false;
  while (query.next()) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    // S.No numbers rows from 1 by position; the rowid goes onto the same cell as data.
    setCell(row, NumberColumn, QString::number(row + 1));
    grid_->item(row, NumberColumn)->setData(kRowIdRole, query.value(0));
    setCell(row, ScriptColumn, query.value(1).toString());
    setCell(row, CallerColumn, query.value(2).toString());
    setCell(row, TimeColumn, timeOfDay(query.value(3).toString()));
    setCell(row, RecordingColumn, query.value(4).toString());
    setCell(row, FlowColumn, query.value(5).toString());
  }
  // Reading to the end is not enough for the lock to go; the server may be
  // about to write the next call.
  query.finish();
}

QString FrmCallLog::timeOfDay(const QString& callTime) {
  const QLocale c = QLocale::c();
  // Parsed in the C locale so that AM and PM match whatever the user's language; a stored text
  // ending in 02:15 PM yields 02:15 PM.
  const QDateTime stored = c.toDateTime(callTime.trimmed(), QStringLiteral("dd/MM/yyyy hh:mm AP"));
  if (stored.isValid()) return c.toString(stored.time(), QStringLiteral("hh:mm AP"));
  // Not in the stored form: show what follows the date as written.
  return callTime.size() > 11 ? callTime.mid(11) : callTime;
}

void FrmCallLog::GrgCallLog_Click() {
  // Cleared first so that an out-of-range row leaves no row marked as selected.
  rowSelected_ = false;
  const int row = grid_->currentRow();
  if (row < 0 || row >= grid_->rowCount()) return;
  txtFlowPath_->setPlainText(cellText(row, FlowColumn));
  rowSelected_ = true;
}

void FrmCallLog::cmdPlay_Click() {
  const int row = grid_->currentRow();
  // currentRow() is -1 when the grid has no current cell, for example after a fill with no rows.
  if (row < 0 || row >= grid_->rowCount()) {
    MessagePresenter::showMessage(this, QMessageBox::Critical,
                                  QStringLiteral("Select file to play"));
    return;
  }
  // Empty for a call written without a recording.
  const QString path = cellText(row, RecordingColumn).trimmed();
  if (path.isEmpty()) {
    MessagePresenter::showMessage(this, QMessageBox::Critical, QStringLiteral("No file recorded "));
    return;
  }
  modGeneral_.PlayWaveFile(path, this);
}

void FrmCallLog::cmdDel_Click() {
  // A row must have been picked since the last fill, by a click or by Show selecting the first
  // row.
  if (!rowSelected_) {
    MessagePresenter::showMessage(this, QMessageBox::NoIcon,
                                  QStringLiteral("Please select the row first"));
    return;
  }
  const int row = grid_->currentRow();
  if (row >= 0 && row < grid_->rowCount()) deleteRow(row);
}

void FrmCallLog::cmdDelAll_Click() {
  // Deletes from the last row upward, so removing a row does not shift the rows still to go; a row
  // that fails stays, and the loop goes on with the one above it, with no confirmation asked.
  for (int row = grid_->rowCount() - 1; row >= 0; --row) deleteRow(row);
}

void FrmCallLog::deleteRow(int row) {
  // Both values are read before the grid row is removed.
  const QString recording = cellText(row, RecordingColumn).trimmed();
  const QVariant rowId = grid_->item(row, NumberColumn)->data(kRowIdRole);
  // Failures end the deletion quietly, as far as it went; the log says why.
  if (!modGeneral_.OpenConnection()) {
    log(QStringLiteral("<<Error>> Call Log Delete :: Error :: the call log cannot be opened"));
    return;
  }
  QSqlQuery query(modGeneral_.connection());
  query.prepare(QString::fromLatin1(kDeleteCall));
  query.addBindValue(rowId);
  if (!query.exec()) {
    log(QStringLiteral("<<Error>> Call Log Delete :: Error :: ") + query.lastError().text());
    return;
  }
  // The grid row goes only after its database row did, so a failed delete leaves both in place.
  grid_->removeRow(row);
  if (recording.isEmpty()) return;
  // By this point the database row is gone, so a recording file that cannot be removed is only
  // logged.
  const QString file = lineconf::PathResolver::resolve(recording, lineconf::applicationFolder());
  if (!QFile::remove(file))
    log(QStringLiteral("<<Error>> Call Log Delete :: Error :: cannot delete ") + file);
}

QString FrmCallLog::cellText(int row, int column) const {
  const QTableWidgetItem* item = grid_->item(row, column);
  // Cells never set have no item and give an empty string.
  return item ? item->text() : QString();
}

void FrmCallLog::setCell(int row, int column, const QString& text) {
  // The grid takes ownership of the new item and deletes any item already in the cell.
  grid_->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace linedeck
