/*
 * Maps each module type the call server runs to its action, in one table built on first use and
 * shared by every line. build adds one action for each of fourteen types, and only those types get
 * an action from it.
 */
#include "StandardActions.h"

#include "ConditionAction.h"
#include "ConnectedAction.h"
#include "DigitMenuAction.h"
#include "FaxAction.h"
#include "MailAction.h"
#include "NumberInputAction.h"
#include "OpenScriptAction.h"
#include "PlayAction.h"
#include "QueryAction.h"
#include "RecordAction.h"
#include "RunProgramAction.h"
#include "TerminateAction.h"
#include "TimeoutAction.h"
#include "TransferAction.h"
#include "flowcore/modules/VexaModuleType.h"

namespace {

// Each action is handed to the table as a unique_ptr, and one instance serves every module of its
// type.
ActionTable build() {
  ActionTable table;
  table.add(flowcore::mtTerminate, std::make_unique<TerminateAction>());
  table.add(flowcore::mtConnected, std::make_unique<ConnectedAction>());
  table.add(flowcore::mtTimeout, std::make_unique<TimeoutAction>());
  table.add(flowcore::mtPlayClass, std::make_unique<PlayAction>());
  table.add(flowcore::mtDigitClass, std::make_unique<DigitMenuAction>());
  table.add(flowcore::mtNumberClass, std::make_unique<NumberInputAction>());
  table.add(flowcore::mtTransferClass, std::make_unique<TransferAction>());
  table.add(flowcore::mtRecordClass, std::make_unique<RecordAction>());
  table.add(flowcore::mtQueryClass, std::make_unique<QueryAction>());
  table.add(flowcore::mtEmailClass, std::make_unique<MailAction>());
  table.add(flowcore::mtSendFax, std::make_unique<FaxAction>());
  table.add(flowcore::mtExecuteApp, std::make_unique<RunProgramAction>());
  table.add(flowcore::mtOpenScript, std::make_unique<OpenScriptAction>());
  table.add(flowcore::mtCondition, std::make_unique<ConditionAction>());
  return table;
}

}  // namespace

const ActionTable& StandardActions::table() {
  // Built once, read by every line: the actions keep no state of a call.
  static const ActionTable actions = build();
  return actions;
}
