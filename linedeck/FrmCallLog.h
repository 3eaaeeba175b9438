#pragma once

#include <QDialog>

class QDateEdit;
class QPlainTextEdit;
class QTableWidget;

namespace linedeck {

class ColumnShares;
class ModGeneral;

// The call log of one day: the calls the call server recorded in "CallLog.db"
// on the chosen date, each call's flow path, playback of its recording and
// deletion of calls with their recordings.
class FrmCallLog : public QDialog {
  Q_OBJECT

 public:
  enum Column { NumberColumn, ScriptColumn, CallerColumn, TimeColumn, RecordingColumn, FlowColumn };

  FrmCallLog(ModGeneral& modGeneral, QWidget* parent = nullptr);

  bool isRowSelected() const { return rowSelected_; }

  // "HH:NN AMPM" of a stored call time ("DD/MM/YYYY HH:NN AMPM").
  static QString timeOfDay(const QString& callTime);

 private:
  void buildWindow();
  void Form_Load();
  void setUpGrid();

  void cmdShow1_Click();
  void fillGrid(const QDate& date);
  void GrgCallLog_Click();
  void cmdPlay_Click();
  void cmdDel_Click();
  void cmdDelAll_Click();
  void deleteRow(int row);

  QString cellText(int row, int column) const;
  void setCell(int row, int column, const QString& text);

  ModGeneral& modGeneral_;
  bool rowSelected_ = false;
  QDateEdit* dtpDate_ = nullptr;
  QTableWidget* grid_ = nullptr;
  ColumnShares* columns_ = nullptr;
  QPlainTextEdit* txtFlowPath_ = nullptr;
};

}  // namespace linedeck
