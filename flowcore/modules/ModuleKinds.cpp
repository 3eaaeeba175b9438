/*
 * Lists one ModuleKind per module kind, with its factory, its link properties in order, and its
 * box and toolbox texts, and answers lookups by kind number. The table is constexpr and is checked
 * when the program is built. The kinds 0 to mtCondition must sit at the index equal to their
 * number. No two kinds may share a nonzero toolbox position. find indexes directly for those
 * numbers and searches the whole table for any other number.
 */
#include "ModuleKinds.h"

#include <algorithm>

#include "ModuleProperty.h"
#include "clsCommon.h"
#include "clsConditionClass.h"
#include "clsConnectClass.h"
#include "clsDigitClass.h"
#include "clsEmailClass.h"
#include "clsExecAppClass.h"
#include "clsFaxClass.h"
#include "clsNumberClass.h"
#include "clsOpenScriptClass.h"
#include "clsPlayClass.h"
#include "clsQueryClass.h"
#include "clsRecordClass.h"
#include "clsTerminateClass.h"
#include "clsTimeOut.h"
#include "clsTransferClass.h"

namespace flowcore {

namespace {

using P = ModuleProperty;

// A single template yields one factory function per class, so each entry's create is a plain
// function pointer.
template <typename ModuleClass>
std::shared_ptr<ModuleObject> make() {
  return std::make_shared<ModuleClass>();
}

// The link arrays are namespace-scope statics, so the spans the table keeps refer to storage that
// lasts for the whole program.
constexpr QLatin1String kNextLink[] = {P::NextModule};
// The twelve KeyLinks in their own order, then OnTimeOut: thirteen links for the digit menu.
constexpr QLatin1String kMenuLinks[] = {
    P::KeyLinks[0],  P::KeyLinks[1],  P::KeyLinks[2], P::KeyLinks[3], P::KeyLinks[4],
    P::KeyLinks[5],  P::KeyLinks[6],  P::KeyLinks[7], P::KeyLinks[8], P::KeyLinks[9],
    P::KeyLinks[10], P::KeyLinks[11], P::OnTimeOut};
constexpr QLatin1String kNumberLinks[] = {P::OnSuccess, P::OnTimeOut};
constexpr QLatin1String kRecordLinks[] = {P::OnFinish};
// Query links in drawing order: success, failure, then no record.
constexpr QLatin1String kQueryLinks[] = {P::OnSuccess, P::OnFail, P::OnNoRecord};
constexpr QLatin1String kOutcomeLinks[] = {P::OnSuccess, P::OnFail};

// Wraps a literal as a QLatin1String at compile time, keeping the table's designated initializers
// short.
constexpr QLatin1String text(const char* latin1) { return QLatin1String(latin1); }

// In kind order. The box texts are shown to the author as they are,
// spelling included: "massage" and "Applcation" are the system's fixed texts
// (box captions begin with the prefix, and authors' scripts and tests compare
// them), so they are not to be corrected.
constexpr ModuleKind kKinds[] = {
    {.type = mtTerminate,
     .create = make<clsTerminateClass>,
     .boxDescription = text("Hangup the call"),
     .hasDialog = true},
    {.type = mtConnected,
     .create = make<clsConnectClass>,
     .links = kNextLink,
     .boxDescription = text("IVR Flow Starts from here."),
     .hasDialog = true},
    {.type = mtTimeout,
     .create = make<clsTimeOut>,
     .links = kNextLink,
     .captionPrefix = text("Timeout "),
     .boxDescription = text("Play Message, in case of user did not dial in time limit")},
    {.type = mtPlayClass,
     .create = make<clsPlayClass>,
     .links = kNextLink,
     .captionPrefix = text("Play "),
     .boxDescription = text("Play a sound file."),
     .hasDialog = true,
     .toolboxTip = text("Play Message"),
     .toolboxPosition = 1},
    {.type = mtDigitClass,
     .create = make<clsDigitClass>,
     .links = kMenuLinks,
     .captionPrefix = text("getDigit "),
     .boxDescription = text("Play a sound file, then wait for a single digit."),
     .hasDialog = true,
     .toolboxTip = text("get Digits"),
     .toolboxPosition = 2},
    {.type = mtNumberClass,
     .create = make<clsNumberClass>,
     .links = kNumberLinks,
     .captionPrefix = text("getNumber "),
     .boxDescription = text("Play a sound file, then wait for a sequence of numbers."),
     .hasDialog = true,
     .toolboxTip = text("get Number Buffer"),
     .toolboxPosition = 3},
    {.type = mtTransferClass,
     .create = make<clsTransferClass>,
     .captionPrefix = text("Transfer "),
     .boxDescription = text("Transfer call to selected extension."),
     .hasDialog = true,
     .toolboxTip = text("Transfer Call"),
     .toolboxPosition = 4},
    {.type = mtRecordClass,
     .create = make<clsRecordClass>,
     .links = kRecordLinks,
     .captionPrefix = text("Recording "),
     .boxDescription = text("Record user message"),
     .hasDialog = true,
     .toolboxTip = text("Record Message"),
     .toolboxPosition = 5},
    {.type = mtQueryClass,
     .create = make<clsQueryClass>,
     .links = kQueryLinks,
     .captionPrefix = text("Database Query "),
     .boxDescription = text("Search, update or insert the data."),
     .hasDialog = true,
     .toolboxTip = text("Database Query"),
     .toolboxPosition = 6},
    {.type = mtEmailClass,
     .create = make<clsEmailClass>,
     .links = kOutcomeLinks,
     .captionPrefix = text("E-Mail "),
     .boxDescription = text("E-Mail your massage"),
     .hasDialog = true,
     .toolboxTip = text("Send E-Mail"),
     .toolboxPosition = 8},
    // Its links are not drawn: a fax is never sent, and the action always
    // takes OnFail.
    {.type = mtSendFax,
     .create = make<clsFaxClass>,
     .captionPrefix = text("Fax "),
     .boxDescription = text("Send Fax ")},
    {.type = mtExecuteApp,
     .create = make<clsExecAppClass>,
     .links = kOutcomeLinks,
     .captionPrefix = text("Applcation "),
     .boxDescription = text("Run other application "),
     .hasDialog = true,
     .toolboxTip = text("Run Other Application"),
     .toolboxPosition = 9},
    // Its ScriptName names a script, not a module: no link of this script.
    {.type = mtOpenScript,
     .create = make<clsOpenScriptClass>,
     .captionPrefix = text("Script "),
     .boxDescription = text("Start Other Vexa IVR Script"),
     .hasDialog = true,
     .toolboxTip = text("Start Other Vexa IVR Script"),
     .toolboxPosition = 10},
    {.type = mtCondition,
     .create = make<clsConditionClass>,
     .links = kOutcomeLinks,
     .captionPrefix = text("Condition "),
     .boxDescription = text("Apply Condition"),
     .hasDialog = true,
     .toolboxTip = text("Check Condition"),
     .toolboxPosition = 7},
    // The script-wide module "[LinkScript]": one per script, never a box;
    // its dialogs are the script-wide ones.
    {.type = mtCommon, .create = make<clsCommon>, .shownAsBox = false},
};

// The kinds 0 to 13 sit at their own number, so find needs no search for them.
constexpr bool kindsAtTheirNumber() {
  // Compares each index from 0 to mtCondition with the type stored there, so swapping two entries,
  // for example, fails the build.
  for (int i = 0; i <= mtCondition; ++i)
    if (kKinds[i].type != i) return false;
  return true;
}
static_assert(kindsAtTheirNumber(), "the module kinds 0 to 13 are listed in kind order");

// Compares every pair of entries. Position 0 means "not placed", so any number of kinds may share
// it. The positions used now run from 1 to 10 with no gaps.
constexpr bool toolboxPositionsDistinct() {
  for (const ModuleKind& a : kKinds)
    for (const ModuleKind& b : kKinds)
      if (&a != &b && a.toolboxPosition != 0 && a.toolboxPosition == b.toolboxPosition)
        return false;
  return true;
}
static_assert(toolboxPositionsDistinct(), "two kinds share a toolbox position");

}  // namespace

// The whole table in kind order with mtCommon last. The span refers to the static array, so it
// stays valid.
std::span<const ModuleKind> ModuleKinds::all() { return kKinds; }

// Returns null for a number that no kind has.
const ModuleKind* ModuleKinds::find(int moduleType) {
  // Direct indexing is valid here because of the kind-order static_assert.
  if (moduleType >= 0 && moduleType <= mtCondition) return &kKinds[moduleType];
  // Numbers beyond mtCondition, or negative ones, are found by a linear scan of all entries.
  const auto* kind =
      std::find_if(std::begin(kKinds), std::end(kKinds),
                   [moduleType](const ModuleKind& k) { return k.type == moduleType; });
  return kind == std::end(kKinds) ? nullptr : kind;
}

}  // namespace flowcore
