/*
 * The FileChooser that DesignerServices builds when no other one is set.
 */
#pragma once

#include "FileChooser.h"

// QFileDialog.
class QtFileChooser : public FileChooser {
 public:
  QString chooseFileToOpen(QWidget* parent, const Request& request) override;
  QString chooseFileToSave(QWidget* parent, const Request& request) override;
};
