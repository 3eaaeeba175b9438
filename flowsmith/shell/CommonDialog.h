#pragma once

#include <QObject>
#include <QString>

// The main window's one file dialog, shared by the canvas and the dialogs'
// browse buttons. Its settings stay from one use to the next unless the
// caller changes them. The filter is written as pairs "Text|pattern|..."
// and Flags uses the classic bits below.
class CommonDialog : public QObject {
  Q_OBJECT

 public:
  static constexpr int kOverwritePrompt = 0x2;  // asks before overwriting
  static constexpr int kHideReadOnly = 0x4;
  static constexpr int kShowHelp = 0x10;
  static constexpr int kFileMustExist = 0x1000;
  static constexpr int kExplorer = 0x80000;

  explicit CommonDialog(QObject* parent = nullptr);

  QString DialogTitle;
  QString Filter;
  int FilterIndex = 1;
  QString FileName;
  QString InitDir;
  int Flags = 0;
  bool CancelError = false;

  // Shows the dialog; FileName becomes the chosen path, or "" on cancel.
  void ShowOpen(QWidget* parent);
  void ShowSave(QWidget* parent);

  // "Text (*.a) |*.a|Other|*.b" as a Qt name filter ("Text (*.a);;Other (*.b)").
  static QString qtNameFilter(const QString& filter);
};
