/*
 * Stands in for sendmail in tests: each instance writes a shell script into its own scratch folder
 * that records its arguments, one per line, and its standard input in files beside it, then exits
 * with the given code. The accessors read those files back, so wasRun is true only once the script
 * has run.
 */
#include "FakeSendmail.h"

#include <QDir>
#include <QFile>

#include "tests/support/TestEnvironment.h"

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

FakeSendmail::FakeSendmail(int exitCode) {
  // The counter gives each instance a fresh folder, so fakes in one process never share files.
  static int instance = 0;
  folder_ = testenv::scratchFolder() + QStringLiteral("/sendmail-%1").arg(++instance);
  QDir().mkpath(folder_);
  program_ = folder_ + QStringLiteral("/sendmail");
  QFile script(program_);
  script.open(QIODevice::WriteOnly);
  script.write(
      "#!/bin/sh\n"
      "dir=$(dirname \"$0\")\n"
      "printf '%s\\n' \"$@\" > \"$dir/arguments\"\n"
      "cat > \"$dir/input\"\n");
  // A non-zero exit also writes a refusal to standard error.
  if (exitCode != 0) script.write("echo 'fake sendmail: delivery refused' >&2\n");
  script.write(QByteArray("exit ") + QByteArray::number(exitCode) + "\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool FakeSendmail::wasRun() const { return QFile::exists(folder_ + QStringLiteral("/arguments")); }

QStringList FakeSendmail::arguments() const {
  // Skipping empty parts drops the trailing newline, and with it any empty argument.
  return QString::fromUtf8(readFile(folder_ + QStringLiteral("/arguments")))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray FakeSendmail::input() const { return readFile(folder_ + QStringLiteral("/input")); }
