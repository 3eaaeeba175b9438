/*
 * Runs a module's query through QueryRunner and keeps what it returned. applyOutcome clears the
 * previous result, stores the error text and, for row-returning statements, the first record.
 * getFieldValue then reads that record by name or position through fieldAt. Both ExecuteRequest
 * overloads build the connection text the same way and differ only in the statement and bound
 * values they pass on.
 */
#include "clsQueryClass.h"

#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/properties/ValueConversion.h"
#include "flowcore/query/QueryRunner.h"

namespace flowcore {

namespace {

// Writes the flag only when the caller passed one; a null pointer means the reason is not wanted.
void setFlag(ReturnRecord* rrFlag, ReturnRecord value) {
  if (rrFlag) *rrFlag = value;
}

}  // namespace

// Declares six text properties in one list, built on the first call and shared by every instance.
const ModuleObject::Declarations& clsQueryClass::declarations() {
  static const Declarations declarations{
      text(ModuleProperty::ConnectionString), text(ModuleProperty::QueryString),
      text(ModuleProperty::RTQueryString),    text(ModuleProperty::OnSuccess),
      text(ModuleProperty::OnNoRecord),       text(ModuleProperty::OnFail)};
  return declarations;
}

clsQueryClass::clsQueryClass() : PromptModuleObject(declarations()) {}

clsQueryClass::~clsQueryClass() = default;

QString clsQueryClass::connectionText() const {
  return ValueConversion::toText(readValue(ModuleProperty::ConnectionString));
}

bool clsQueryClass::ExecuteRequest() {
  // The statement run is RTQueryString, not QueryString.
  const QString statement = ValueConversion::toText(readValue(ModuleProperty::RTQueryString));
  return applyOutcome(QueryRunner::run(connectionText(), statement));
}

bool clsQueryClass::ExecuteRequest(const QString& statement, const QVariantList& boundValues) {
  return applyOutcome(QueryRunner::run(connectionText(), statement, &boundValues));
}

bool clsQueryClass::applyOutcome(const QueryOutcome& outcome) {
  // Whatever the previous query left is gone, also when this one failed.
  resultOpen_ = false;
  firstRecord_.reset();
  lastError_ = outcome.error;
  // After a failed run resultOpen_ is false and firstRecord_ is empty, so later reads report
  // rrNotKnown; recordFound_ keeps its previous value.
  if (!outcome.executed) return false;
  // A statement that returns no rows executes successfully but leaves nothing open to read.
  if (outcome.rowReturning) {
    resultOpen_ = true;
    recordFound_ = outcome.firstRecord.has_value();
    firstRecord_ = outcome.firstRecord;
  }
  return true;
}

// The checks run in order: no open result gives rrNotKnown, an open result with no row gives
// rrNoRecord, and a position outside 0 to count-1 gives rrNotKnown. Each of these answers an empty
// string.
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
  // An unknown name gives indexOf -1, which fieldAt reports as rrNotKnown. With no record, the 0
  // never reaches the position check, because fieldAt stops earlier.
  const int fieldIndex = firstRecord_ ? firstRecord_->indexOf(strColName) : 0;
  return fieldAt(fieldIndex, rrFlag);
}

QVariant clsQueryClass::getFieldValue(int fieldIndex, ReturnRecord* rrFlag) const {
  return fieldAt(fieldIndex, rrFlag);
}

}  // namespace flowcore
