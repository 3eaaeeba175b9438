/*
 * Runs the database query module's statement and keeps only its first record for later field
 * reads. Each ExecuteRequest reopens the connection from the ConnectionString property and runs
 * either the RTQueryString property or a given statement with bound values. It finishes the query
 * at once. Field reads are then answered from the kept record alone, and a ReturnRecord flag
 * distinguishes four cases: no row result, an empty result, a bad field and success. The
 * declaration list is built once and shared by every instance.
 */
#include "clsQueryClass.h"

#include <QSqlError>
#include <QSqlQuery>

namespace flowcore {

namespace {

// A null rrFlag means the caller does not want the flag.
void setFlag(ReturnRecord* rrFlag, ReturnRecord value) {
  if (rrFlag) *rrFlag = value;
}

// Blanks only, as the statement's kind is told from its first word.
QString trimBlanks(const QString& text) {
  // Only the space character is removed, so "  SELECT 1 " becomes "SELECT 1". Tabs and newlines
  // stay, and would make the first-word test fail.
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace

const ModuleObject::Declarations& clsQueryClass::declarations() {
  // Built once on first use and shared by every instance of the class.
  static const Declarations declarations{
      text(QStringLiteral("ConnectionString")), text(QStringLiteral("QueryString")),
      text(QStringLiteral("RTQueryString")),    text(QStringLiteral("OnSuccess")),
      text(QStringLiteral("OnNoRecord")),       text(QStringLiteral("OnFail"))};
  return declarations;
}

clsQueryClass::clsQueryClass() : PromptModuleObject(declarations()) {}

// Drops the kept record before closing the connection.
clsQueryClass::~clsQueryClass() {
  closeResult();
  connection_.close();
}

// Same first-word rule as the runner: "select …", "exec …" and "execute …" count as row
// statements, compared without case.
bool clsQueryClass::isRowReturning(const QString& statement) {
  const QString text = trimBlanks(statement);
  return text.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
         text.left(5).compare(QLatin1String("EXEC "), Qt::CaseInsensitive) == 0 ||
         text.left(8).compare(QLatin1String("EXECUTE "), Qt::CaseInsensitive) == 0;
}

// After this, every field read reports rrNotKnown until a row statement runs again.
void clsQueryClass::closeResult() {
  resultOpen_ = false;
  firstRecord_.reset();
}

// Runs the text of the RTQueryString property, with no bound values.
bool clsQueryClass::ExecuteRequest() {
  return run(ValueConversion::toText(readValue(QStringLiteral("RTQueryString"))), nullptr);
}

bool clsQueryClass::ExecuteRequest(const QString& statement, const QVariantList& boundValues) {
  return run(statement, &boundValues);
}

// Every run starts clean: the previous result is dropped, the connection is closed and reopened
// from ConnectionString, and the error is cleared. It returns false with lastError_ set when
// either opening or executing fails.
bool clsQueryClass::run(const QString& statement, const QVariantList* boundValues) {
  closeResult();
  connection_.close();
  lastError_.clear();
  if (!connection_.open(ValueConversion::toText(readValue(QStringLiteral("ConnectionString"))))) {
    lastError_ = connection_.lastError();
    return false;
  }
  QSqlQuery query(connection_.database());
  query.setForwardOnly(true);
  bool executed = false;
  if (boundValues) {
    executed = query.prepare(statement);
    for (const QVariant& value : *boundValues) query.addBindValue(value);
    // The bound values are added even if prepare failed; exec runs only when prepare succeeded.
    executed = executed && query.exec();
  } else {
    executed = query.exec(statement);
  }
  if (!executed) {
    lastError_ = query.lastError().text();
    return false;
  }
  if (isRowReturning(statement)) {
    // Only the first record is ever read, so it is kept and the query
    // finished at once: an unfinished result would hold a lock on the
    // database for as long as the module lives.
    recordFound_ = query.next();
    if (recordFound_) firstRecord_ = query.record();
    // resultOpen_ is set only for row statements, so after an UPDATE every field read reports
    // rrNotKnown.
    resultOpen_ = true;
  }
  query.finish();
  return true;
}

// Checks run in order: no open result gives rrNotKnown; no record gives rrNoRecord; an index
// outside 0 to count−1 gives rrNotKnown; otherwise rrNoError and the value. Every failure returns
// an empty string. With a two-field record, index 2 gives rrNotKnown.
QVariant clsQueryClass::fieldAt(int fieldIndex, ReturnRecord* rrFlag) const {
  if (!resultOpen_) {
    setFlag(rrFlag, rrNotKnown);
    return QString();
  }
  if (!firstRecord_) {
    setFlag(rrFlag, rrNoRecord);
    return QString();
  }
  if (fieldIndex < 0 || fieldIndex >= firstRecord_->count()) {
    setFlag(rrFlag, rrNotKnown);
    return QString();
  }
  setFlag(rrFlag, rrNoError);
  return firstRecord_->value(fieldIndex);
}

QVariant clsQueryClass::getFieldValue(const QString& strColName, ReturnRecord* rrFlag) const {
  // QSqlRecord::indexOf gives −1 for an unknown column, which fieldAt reports as rrNotKnown.
  // Without a record the 0 is only a placeholder, and fieldAt answers rrNotKnown or rrNoRecord
  // before using it.
  const int fieldIndex = firstRecord_ ? firstRecord_->indexOf(strColName) : 0;
  return fieldAt(fieldIndex, rrFlag);
}

QVariant clsQueryClass::getFieldValue(int fieldIndex, ReturnRecord* rrFlag) const {
  return fieldAt(fieldIndex, rrFlag);
}

}  // namespace flowcore
