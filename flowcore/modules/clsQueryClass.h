#pragma once

#include <QSqlRecord>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "PromptModuleObject.h"
#include "flowcore/modules/ModuleProperty.h"
#include "flowcore/query/QueryOutcome.h"
#include "flowcore/query/ReturnRecord.h"

namespace flowcore {

// The database-query module: holds its connection string and query, runs the
// query itself and keeps the first record of the last row-returning query
// for later field reads. Nothing here throws: failures answer false or "".
class clsQueryClass : public PromptModuleObject {
 public:
  clsQueryClass();
  ~clsQueryClass() override;

  QString OnSuccess() const { return readText(ModuleProperty::OnSuccess); }
  QString OnFail() const { return readText(ModuleProperty::OnFail); }
  QString OnNoRecord() const { return readText(ModuleProperty::OnNoRecord); }
  void setRTQueryString(const QString& strRTQuery) {
    store(ModuleProperty::RTQueryString, strRTQuery);
  }
  QString RTQueryString() const { return readText(ModuleProperty::RTQueryString); }
  QString QueryString() const { return readText(ModuleProperty::QueryString); }
  void setConnectionString(const QString& strConnectionString) {
    store(ModuleProperty::ConnectionString, strConnectionString);
  }
  QString ConnectionString() const { return readText(ModuleProperty::ConnectionString); }

  // Whether the last row-returning query returned at least one row.
  void setRecordFound(bool blnRecordFound) { recordFound_ = blnRecordFound; }
  bool RecordFound() const { return recordFound_; }

  // Runs RTQueryString as written on a fresh connection built from
  // ConnectionString. True when every step succeeded.
  bool ExecuteRequest();

  // Runs statement, whose "?" placeholders take boundValues in order, on a
  // fresh connection built from ConnectionString. The values are bound, never
  // pasted into the text, so no value can change what the statement does.
  // RTQueryString is neither read nor written. Otherwise as ExecuteRequest().
  bool ExecuteRequest(const QString& statement, const QVariantList& boundValues);

  // The field of the first record of the last row-returning query, by name
  // (any letter case) or by 0-based position, as the database gave it; ""
  // when there is nothing to read. rrFlag, when given, tells why.
  QVariant getFieldValue(const QString& strColName, ReturnRecord* rrFlag = nullptr) const;
  QVariant getFieldValue(int fieldIndex, ReturnRecord* rrFlag = nullptr) const;

  // Takes what a query run elsewhere (QueryRunner, on another thread) gave,
  // as ExecuteRequest would have; answers whether it executed.
  bool applyOutcome(const QueryOutcome& outcome);

  // Why the last ExecuteRequest failed; empty after a success.
  QString lastError() const { return lastError_; }

 private:
  static const Declarations& declarations();
  QVariant fieldAt(int fieldIndex, ReturnRecord* rrFlag) const;
  QString connectionText() const;

  bool resultOpen_ = false;
  std::optional<QSqlRecord> firstRecord_;
  bool recordFound_ = false;
  QString lastError_;
};

}  // namespace flowcore
