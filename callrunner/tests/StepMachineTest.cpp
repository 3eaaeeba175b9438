// The step machinery on its own: small coroutine steps that wait, and the
// events, results and cancellations that reach them.
#include <gtest/gtest.h>

#include <QStringList>

#include "callrunner/kernel/StepMachine.h"

namespace {

// A step that notes where it got to, waiting once on `wait`.
StepTask<void> noteAround(StepMachine& steps, QStringList& notes, WaitFor kind, quint64 request) {
  notes << "before";
  co_await steps.waitFor(kind, request);
  notes << "after";
}

StepTask<void> failing() {
  throw StepError(StepError::kInvalidArgument, "broken");
  co_return;
}

StepTask<void> awaitResult(StepMachine& steps, QStringList& notes,
                           std::shared_ptr<std::optional<QString>> result) {
  // Named, not a temporary of the co_await expression: g++ 12 destroys such
  // a temporary twice, and the second time releases the result's last owner.
  StepMachine::ResultWait<QString> wait{&steps, WaitFor::DatabaseResult, 7, result};
  notes << co_await wait;
}

struct ResumeCase {
  const char* name;
  WaitFor waiting;
  quint64 request;
  WaitFor arriving;
  quint64 arrivingRequest;
  bool resumes;
};

class StepMachineResume : public testing::TestWithParam<ResumeCase> {};

TEST_P(StepMachineResume, OnlyItsOwnEventResumesAWait) {
  const ResumeCase& c = GetParam();
  StepMachine steps;
  QStringList notes;
  steps.launch(noteAround(steps, notes, c.waiting, c.request), {});
  ASSERT_EQ(notes, QStringList{"before"});
  // What an event handler does: resume only when the step awaits this.
  if (steps.awaits(c.arriving, c.arrivingRequest)) steps.resume();
  EXPECT_EQ(notes.contains("after"), c.resumes);
  EXPECT_EQ(steps.active(), !c.resumes);
  steps.cancel();  // a step still waiting is dropped, as a stopping line does
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepMachineResume,
    testing::Values(
        ResumeCase{"ItsOwnResult", WaitFor::MailResult, 4, WaitFor::MailResult, 4, true},
        ResumeCase{"AStaleResult", WaitFor::MailResult, 4, WaitFor::MailResult, 3, false},
        ResumeCase{"AnotherKindOfResult", WaitFor::DatabaseResult, 4, WaitFor::MailResult, 4,
                   false},
        ResumeCase{"APauseEndingDuringATransfer", WaitFor::TransferOutcome, 0, WaitFor::Pause, 0,
                   false},
        ResumeCase{"TheTransferOutcome", WaitFor::TransferOutcome, 0, WaitFor::TransferOutcome, 0,
                   true}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

TEST(StepMachine, EventsDuringAWaitQueueInOrderAndRunAfterTheStep) {
  StepMachine steps;
  QStringList notes;
  steps.launch(noteAround(steps, notes, WaitFor::PromptEnd, 1), {});
  steps.deliver([&] { notes << "first event"; });
  steps.deliver([&] { notes << "second event"; });
  EXPECT_EQ(notes, QStringList{"before"});
  steps.resume();
  EXPECT_EQ(notes, (QStringList{"before", "after", "first event", "second event"}));
  steps.deliver([&] { notes << "at once"; });
  EXPECT_EQ(notes.last(), "at once");
}

TEST(StepMachine, ACancelledStepUnwindsSilentlyAndALateResultFindsNothing) {
  StepMachine steps;
  QStringList notes;
  int failures = 0;
  auto result = std::make_shared<std::optional<QString>>();
  steps.launch(awaitResult(steps, notes, result), [&](const std::exception&) { ++failures; });
  steps.deliver([&] { notes << "queued"; });
  steps.cancel();
  EXPECT_EQ(notes, QStringList{"queued"});
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(steps.active());
  // The result comes back after all: nothing waits for it any more.
  EXPECT_FALSE(steps.awaits(WaitFor::DatabaseResult, 7));
}

TEST(StepMachine, AResultWaitGivesTheOutcome) {
  StepMachine steps;
  QStringList notes;
  auto result = std::make_shared<std::optional<QString>>();
  steps.launch(awaitResult(steps, notes, result), {});
  ASSERT_TRUE(steps.awaits(WaitFor::DatabaseResult, 7));
  *result = QStringLiteral("found");
  steps.resume();
  EXPECT_EQ(notes, QStringList{"found"});
}

TEST(StepMachine, AFailureReachesTheStepsHandlerAndTheQueueStillRuns) {
  StepMachine steps;
  QString failure;
  steps.launch(failing(), [&](const std::exception& error) { failure = error.what(); });
  EXPECT_EQ(failure, "broken");
  EXPECT_FALSE(steps.active());
}

TEST(StepMachine, OnceTheCallerIsGoneOnlyWaitsForTheCallerPassAtOnce) {
  for (const WaitFor kind : {WaitFor::PromptEnd, WaitFor::Pause, WaitFor::Events,
                             WaitFor::MailResult, WaitFor::DatabaseResult}) {
    StepMachine steps;
    steps.setCallerGone(true);
    QStringList notes;
    steps.launch(noteAround(steps, notes, kind, 0), {});
    EXPECT_EQ(notes.contains("after"), StepMachine::needsCaller(kind)) << int(kind);
    steps.cancel();
  }
}

// Tasks that end at once, awaited one after another in a loop, as a step
// enters modules that never wait: each is entered from the same depth of the
// stack, however many came before, in every build.
// The frame of a plain function called from the task: a coroutine's own
// locals live in its heap frame and say nothing of the stack.
[[gnu::noinline]] quintptr callersStackDepth() {
  return reinterpret_cast<quintptr>(__builtin_frame_address(0));
}

StepTask<quintptr> stackDepthHere() { co_return callersStackDepth(); }

StepTask<quintptr> nestedStackDepth() { co_return co_await stackDepthHere(); }

StepTask<void> manyInARow(int count, QList<quintptr>& depths) {
  for (int i = 0; i < count; ++i) {
    const quintptr depth = co_await nestedStackDepth();
    if (i == 0 || i == count - 1) depths << depth;
  }
}

StepTask<void> waitThenManyInARow(StepMachine& steps, int count, QList<quintptr>& depths) {
  co_await steps.waitFor(WaitFor::PromptEnd, 1);
  co_await manyInARow(count, depths);
}

TEST(StepTask, TasksThatEndAtOnceLeaveNoFrameBehind) {
  for (const bool afterAWait : {false, true}) {
    StepMachine steps;
    QList<quintptr> depths;
    constexpr int kTasks = 1'000'000;
    if (afterAWait) {
      steps.launch(waitThenManyInARow(steps, kTasks, depths), {});
      steps.resume();
    } else {
      steps.launch(manyInARow(kTasks, depths), {});
    }
    ASSERT_EQ(depths.size(), 2) << afterAWait;
    EXPECT_EQ(depths.first(), depths.last()) << afterAWait;
    EXPECT_FALSE(steps.active());
  }
}

}  // namespace
