// Every module kind against a fresh object: its class, its bag's names in
// order, their declared type codes and their start values (value and tag).
#include <gtest/gtest.h>

#include <typeindex>

#include "flowcore/modules/clsCommon.h"
#include "flowcore/modules/clsConditionClass.h"
#include "flowcore/modules/clsConnectClass.h"
#include "flowcore/modules/clsDigitClass.h"
#include "flowcore/modules/clsEmailClass.h"
#include "flowcore/modules/clsExecAppClass.h"
#include "flowcore/modules/clsFaxClass.h"
#include "flowcore/script/clsModules.h"
#include "flowcore/modules/clsNumberClass.h"
#include "flowcore/modules/clsOpenScriptClass.h"
#include "flowcore/modules/clsPlayClass.h"
#include "flowcore/modules/clsQueryClass.h"
#include "flowcore/modules/clsRecordClass.h"
#include "flowcore/modules/clsTerminateClass.h"
#include "flowcore/modules/clsTimeOut.h"
#include "flowcore/modules/clsTransferClass.h"

using namespace flowcore;

namespace {

// One expected bag entry is the property name, its type code and the exact QVariant a fresh object
// starts with, compared both by value and by type id.
struct Prop {
  QString name;
  int code;
  QVariant start;
};

// Shorthands for the three start shapes: code 8 with an empty QString, code 11 with a given bool,
// and a given code with a qint16 zero.
Prop S(const char* name) { return {name, 8, QVariant::fromValue(QString())}; }
Prop B(const char* name, bool start) { return {name, 11, QVariant::fromValue(start)}; }
Prop N(const char* name, int code) { return {name, code, QVariant::fromValue<qint16>(0)}; }

// Every kind's bag ends in these four entries, so a kind's list is its own entries followed by
// them.
std::vector<Prop> withTail(std::vector<Prop> props) {
  props.insert(props.end(), {S("Description"), N("Top", 3), N("Left", 3), B("Compact", true)});
  return props;
}

// Kinds that play a prompt put these three entries before the common tail; for example,
// mtTerminate has no entries of its own and gets 3 + 4 = 7.
std::vector<Prop> withPrompt(std::vector<Prop> props) {
  props.insert(props.end(), {B("isTextMsg", true), S("FileName"), S("TextToPlay")});
  return withTail(props);
}

std::vector<Prop> digitProps() {
  std::vector<Prop> props{B("PlayBeep", false), N("TimeOut", 17), S("DigitBuffer"), S("OnTimeOut")};
  // OnDigit0 through OnDigit9 follow the first four entries; with OnStar, OnHash and the seven
  // prompt and tail entries, the total is 4 + 10 + 2 + 7 = 23.
  for (int i = 0; i < 10; ++i) props.push_back({QStringLiteral("OnDigit%1").arg(i), 8, QString()});
  props.insert(props.end(), {S("OnStar"), S("OnHash")});
  return withPrompt(props);
}

std::vector<Prop> commonProps() {
  std::vector<Prop> props{S("BeepFileName")};
  QStringList numbers;
  // The range 0..20 gives 21 names and 11 more follow, so there are 32 FileName entries; with
  // BeepFileName, twelve months and the tail of four, the total is 1 + 32 + 12 + 4 = 49.
  for (int i = 0; i <= 20; ++i) numbers << QString::number(i);
  numbers << "30"
          << "40"
          << "50"
          << "60"
          << "70"
          << "80"
          << "90"
          << "100"
          << "1000"
          << "1000000"
          << "1000000000";
  for (const QString& n : numbers) props.push_back({"FileName" + n, 8, QString()});
  for (int m = 1; m <= 12; ++m) props.push_back({QStringLiteral("Month%1").arg(m), 8, QString()});
  return withTail(props);
}

// expectedCount is checked against both the bag and props, so the expected list cannot quietly
// shrink along with a bag.
struct KindCase {
  VexaModuleType kind;
  std::type_index cls;
  std::vector<Prop> props;
  int expectedCount;
};

// RunMode is the only entry pairing an empty QString with a code other than 8; it uses code 2.
std::vector<KindCase> kindCases() {
  return {
      {mtTerminate, typeid(clsTerminateClass), withPrompt({}), 7},
      {mtConnected, typeid(clsConnectClass), withTail({S("NextModule")}), 5},
      {mtTimeout, typeid(clsTimeOut), withPrompt({S("NextModule")}), 8},
      {mtPlayClass, typeid(clsPlayClass),
       withPrompt({N("ReplayCount", 17), N("PauseBetn", 17), S("NextModule")}), 10},
      {mtDigitClass, typeid(clsDigitClass), digitProps(), 23},
      {mtNumberClass, typeid(clsNumberClass),
       withPrompt({N("MinLength", 17), N("MaxLength", 17), N("TimeOut", 17), B("PlayBeep", false),
                   S("DigitBuffer"), S("OnSuccess"), S("OnTimeOut"), S("PreDefBuffer")}),
       15},
      {mtTransferClass, typeid(clsTransferClass), withPrompt({S("DefaultExt")}), 8},
      {mtRecordClass, typeid(clsRecordClass),
       withPrompt({N("RecordLen", 17), S("OnFinish"), B("PlayBeep", false), S("RecordFileName"),
                   B("StopOnDigit", false)}),
       12},
      {mtQueryClass, typeid(clsQueryClass),
       withPrompt({S("ConnectionString"), S("QueryString"), S("RTQueryString"), S("OnSuccess"),
                   S("OnNoRecord"), S("OnFail")}),
       13},
      {mtEmailClass, typeid(clsEmailClass),
       withTail({B("UseSMTP", false), S("SMTPServer"), S("MailFrom"), S("SendTo"), S("Subject"),
                 S("Message"), S("Attachment"), S("OnSuccess"), S("OnFail")}),
       13},
      {mtSendFax, typeid(clsFaxClass),
       withTail({S("OnSuccess"), S("OnFail"), S("FileName"), S("FaxNumber")}), 8},
      {mtExecuteApp, typeid(clsExecAppClass),
       withTail({S("OnSuccess"),
                 S("OnFail"),
                 S("FileName"),
                 S("CommandLine"),
                 {"RunMode", 2, QVariant::fromValue(QString())}}),
       9},
      {mtOpenScript, typeid(clsOpenScriptClass), withTail({S("ScriptName")}), 5},
      {mtCondition, typeid(clsConditionClass),
       withTail({S("DefaultExt"), S("Condition"), S("OnSuccess"), S("OnFail")}), 8},
      {mtCommon, typeid(clsCommon), commonProps(), 49},
  };
}

}  // namespace

TEST(FlowcoreModuleClasses, FreshObjectsHoldTheirBagsInOrderWithCodesAndStartValues) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    clsModules node;
    node.initClass(c.kind);
    const auto module = node.getModule();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::type_index(typeid(*module)), c.cls);
    const colProperty& bag = module->Properties();
    // Both counts are asserted before the loop, because it indexes props by bag position and would
    // read past the end of a shorter list.
    ASSERT_EQ(bag.Count(), c.expectedCount);
    ASSERT_EQ(static_cast<int>(c.props.size()), c.expectedCount);
    for (int position = 1; position <= bag.Count(); ++position) {
      const Prop& expected = c.props[position - 1];
      const VexaProperty& item = bag.Item(position);
      SCOPED_TRACE(expected.name.toStdString());
      EXPECT_EQ(item.Name(), expected.name);
      EXPECT_EQ(item.PropType(), expected.code);
      // The type id is checked on its own, so a start value with the right number but another type
      // still fails.
      EXPECT_EQ(item.Value().typeId(), expected.start.typeId());
      EXPECT_EQ(item.Value(), expected.start);
    }
  }
}

TEST(FlowcoreModuleClasses, KindsWithoutAClassGetNoModuleObject) {
  // Numbers with no module class, including -1 and values past the listed kinds, still set
  // ModuleType and read back as given, but the node gets no module object.
  for (int kind : {99, 14, 97, 100, 255, -1}) {
    clsModules node;
    node.initClass(static_cast<VexaModuleType>(kind));
    EXPECT_EQ(node.ModuleType(), kind);
    EXPECT_EQ(node.getModule(), nullptr) << kind;
  }
}

// Each typed getter must return the start value the table above lists for its property, converted
// to the getter's own type.
TEST(FlowcoreModuleClasses, TypedGettersOfFreshObjectsReadTheStartValues) {
  clsExecAppClass exec;
  EXPECT_EQ(exec.RunMode(), 0);  // stored as the empty string
  clsConditionClass condition;
  EXPECT_EQ(condition.OnSuccess(), "");
  EXPECT_EQ(condition.OnFail(), "");
  clsPlayClass play;
  EXPECT_EQ(play.Top(), 0);
  EXPECT_EQ(play.ReplayCount(), 0);
  EXPECT_TRUE(play.isTextMsg());
  EXPECT_TRUE(play.Compact());
  clsRecordClass record;
  EXPECT_EQ(record.RecordLen(), 0);
  EXPECT_FALSE(record.PlayBeep());
}
