#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

#include "ScriptError.h"
#include "ScriptFileStamp.h"
#include "colIVRS.h"

namespace flowcore {

// Parses the text of a script file into a script. One section per module:
// a header line "[name]", at once followed by its kind line "Type=<0..255>",
// then "Name=value" lines for the module's properties ("AddScript=" lines in
// a section of kind 98 add linked scripts). Lines that are empty or hold only
// blanks are skipped anywhere except between a header and its kind line.
class ScriptFileReader {
 public:
  // Reads the file; nullptr with *error set when it is not a regular file,
  // cannot be read or is not a valid script. *stamp, when given, receives
  // the stamp of the file that was opened (or of what the name named when
  // nothing could be opened).
  static std::shared_ptr<colIVRS> readFile(const QString& fileName, ScriptError* error,
                                           ScriptFileStamp* stamp = nullptr);

  // Parses bytes as a script file holds them: UTF-8, or Windows-1252 where
  // they are not valid UTF-8; a leading byte-order mark is skipped; lines end
  // in CR LF or LF.
  static std::shared_ptr<colIVRS> parse(const QByteArray& bytes, const QString& fileName,
                                        ScriptError* error);

 private:
  ScriptFileReader(const QList<QStringView>& lines, const QString& fileName);

  static std::optional<QByteArray> readRegularFile(const QString& fileName, ScriptError* error,
                                                   ScriptFileStamp* stamp);
  static QString decode(QByteArray bytes);
  static QList<QStringView> splitLines(const QString& text);

  std::shared_ptr<colIVRS> parseLines();
  void readSection(QStringView header);
  void readProperty(QStringView line);
  [[noreturn]] void fail(const QString& reason) const;

  const QList<QStringView>& lines_;
  QString fileName_;
  qsizetype lineIndex_ = 0;
  std::shared_ptr<colIVRS> script_;
  std::shared_ptr<clsModules> section_;
};

}  // namespace flowcore
