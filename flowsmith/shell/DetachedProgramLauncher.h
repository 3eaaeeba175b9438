/*
 * The ProgramLauncher that DesignerServices builds when no other one has been set.
 */
#pragma once

#include "ProgramLauncher.h"

// QProcess::startDetached with an argument list.
class DetachedProgramLauncher : public ProgramLauncher {
 public:
  bool startDetached(const QString& program, const QStringList& arguments,
                     const QString& workingFolder) override;
};
