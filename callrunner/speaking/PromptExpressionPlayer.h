#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "lineconf/clsLog.h"

namespace flowcore {
class colIVRS;
}

namespace callrunner {

// Works out what a prompt expression plays: a recording named by "@REC[",
// the digits of "@NUM[", the number of "@CUR[" or the date of "@DT[", each
// spoken by stringing together the short prompt files of the current
// script's prompt set (the "[LinkScript]" module's FileName0 to
// FileName1000000000 and Month1 to Month12).
//
// Nothing is played here: the prompts collect in files(), in order, and the
// line queues each of them on its voice in the background (flags 1), so
// they play one after another.
class PromptExpressionPlayer {
 public:
  // Expands the placeholders of an expression's inner text against the
  // current script (the line's ReplacePlaceholders).
  using Expander = std::function<QString(const QString&)>;

  // script may be null (no current script): every prompt lookup then fails
  // and is logged. Failures go to processLog.
  PromptExpressionPlayer(const flowcore::colIVRS* script, Expander expand,
                         lineconf::clsLog& processLog = lineconf::clsLog::instance());

  // False when sStr does not start with "@": it is a plain prompt file.
  // True when it does, also when its tag is unknown (nothing is played).
  // False again, with a log line, when working the expression out failed;
  // the prompts found before the failure stay in files().
  bool PlayRevisedFiles(const QString& sStr);

  // The single players, each appending to files().
  void PlayDate(const QString& text);
  void PlayNumber(const QString& text);
  void PlayDigits(const QString& text);
  void PlayMonth(const QString& text);
  void PlayDigit(const QString& text);

  // The prompt files to play, in order, as the prompt set stores them.
  const QStringList& files() const { return files_; }

 private:
  void playRevised(const QString& sStr);
  void playCurrency(QString text);
  void playNumberPart(qint32 value);
  void playPromptProperty(const QString& propertyName, const char* player);
  QString promptProperty(const QString& propertyName) const;
  void queue(const QString& file);
  static QString innerText(const QString& sStr, qsizetype tagLength);

  const flowcore::colIVRS* script_;
  Expander expand_;
  lineconf::clsLog& log_;
  QStringList files_;
};

}  // namespace callrunner
