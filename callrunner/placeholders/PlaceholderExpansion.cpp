#include "PlaceholderExpansion.h"

#include <QStringView>
#include <algorithm>
#include <optional>

PlaceholderExpansion::PlaceholderExpansion(const PlaceholderExpander& expander,
                                           const QString& text, Finish finish)
    : expander_(expander),
      finish_(finish),
      textEnd_(text.size()),
      output_(ExpansionText::authored(text)) {
  expander_.lastIdentity_ = 0;
}

ExpansionText PlaceholderExpansion::expanded() const {
  if (textBegin_ == 0 && textEnd_ == output_.size()) return output_;
  return output_.mid(textBegin_, textEnd_ - textBegin_);
}

bool PlaceholderExpansion::advance(int steps) {
  for (int step = 0; step < steps && stage_ != Stage::Done; ++step) {
    if (stage_ == Stage::Finishing) {
      if (!finishNextValue()) stage_ = Stage::Done;
      continue;
    }
    // Whatever fails on the way leaves the text as the last whole pass made
    // it: expansion never fails its caller.
    try {
      if (!passStarted_) startPass();
      if (replaceNext()) continue;
      endPass();
    } catch (...) {
      abandonPass();
    }
    // A pass that ends has copied the whole text: that is enough for one
    // slice.
    if (steps != kWhole) break;
  }
  return done();
}

void PlaceholderExpansion::startPass() {
  input_ = std::move(output_);
  output_ = ExpansionText();
  // The blanks at both ends are left out by where the pass starts and ends,
  // not by a copy: no tag, "]" or "," is a blank, so the search never
  // finds one among the trailing blanks.
  passStart_ = textBegin_;
  passEnd_ = textEnd_;
  const QString& plain = input_.plain();
  while (passStart_ < passEnd_ && plain[passStart_] == u' ') ++passStart_;
  while (passEnd_ > passStart_ && plain[passEnd_ - 1] == u' ') --passEnd_;
  copied_ = passStart_;
  // "@DBQ[" needs an author's "," somewhere in the text as it stands: the
  // arguments expanded so far have taken theirs out of it.
  authoredCommas_ = PlaceholderExpander::isQueryTag(pass_)
                        ? input_.countAuthored(u',', passStart_, passEnd_)
                        : 0;
  passStarted_ = true;
}

// The expanded text is built from left to right, each stretch of the input
// copied once, so a pass costs time in proportion to the text however many
// placeholders it holds. A value inserted is never searched again: the
// search goes on after the "]" of the placeholder it replaced.
bool PlaceholderExpansion::replaceNext() {
  const QString& tag = PlaceholderExpander::passTag(pass_);
  const bool queryTag = PlaceholderExpander::isQueryTag(pass_);
  const qsizetype at = input_.indexOfAuthored(tag, copied_, Qt::CaseInsensitive);
  if (at < 0) return false;
  const qsizetype close = input_.indexOfAuthored(u"]", at + tag.size());
  if (close < 0) return false;
  if (queryTag && authoredCommas_ == 0) return false;
  const qsizetype argumentStart = at + tag.size();
  const ExpansionText argument = input_.mid(argumentStart, close - argumentStart);
  // Room for the text and half as much again for its values, allocated
  // once rather than grown (and copied) over and over in later slices.
  if (copied_ == passStart_) output_.reserve((passEnd_ - passStart_) * 3 / 2);
  output_ += input_.mid(copied_, at - copied_);
  const std::optional<QString> value = expander_.valueFor(tag, argument);
  if (!value) {
    // The tag is dropped; its argument, the "]" and the rest stay as they
    // are, and the pass ends.
    copied_ = argumentStart;
    return false;
  }
  output_ += ExpansionText::inserted(*value, ++expander_.lastIdentity_);
  if (queryTag) authoredCommas_ -= argument.countAuthored(u',');
  copied_ = close + 1;
  return true;
}

void PlaceholderExpansion::endPass() {
  if (copied_ == passStart_) {
    // Nothing replaced: the text goes on as it is, its blanks at both ends
    // left out by its bounds.
    output_ = std::move(input_);
    textBegin_ = passStart_;
    textEnd_ = passEnd_;
  } else {
    output_ += input_.mid(copied_, passEnd_ - copied_);
    textBegin_ = 0;
    textEnd_ = output_.size();
  }
  leavePass();
  if (++pass_ < PlaceholderExpander::passCount()) return;
  stage_ = finish_ == Finish::None ? Stage::Done : Stage::Finishing;
  finishedUpTo_ = textBegin_;
}

// The text as the pass found it, and no more passes.
void PlaceholderExpansion::abandonPass() {
  if (passStarted_) output_ = std::move(input_);
  leavePass();
  pass_ = PlaceholderExpander::passCount();
  stage_ = finish_ == Finish::None ? Stage::Done : Stage::Finishing;
  finishedUpTo_ = textBegin_;
}

void PlaceholderExpansion::leavePass() {
  input_ = ExpansionText();
  passStarted_ = false;
}

// The author's text and each value in turn, with "@apppath[]" named.
bool PlaceholderExpansion::finishNextValue() {
  if (finishedUpTo_ >= textEnd_) return false;
  const qsizetype end = std::min(output_.runEnd(finishedUpTo_), textEnd_);
  const QString part = output_.plain().mid(finishedUpTo_, end - finishedUpTo_);
  finished_ += expander_.withFolderIn(part, finish_ == Finish::LowerCase);
  finishedUpTo_ = end;
  return true;
}
