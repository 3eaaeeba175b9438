#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A stand-in for the sendmail program: a script that saves its arguments and
// standard input, then exits with the given code.
class FakeSendmail {
 public:
  explicit FakeSendmail(int exitCode = 0);

  QString program() const { return program_; }
  bool wasRun() const;
  QStringList arguments() const;
  QByteArray input() const;

 private:
  QString folder_;
  QString program_;
};
