/*
 * Reads the line configuration once on creation, logging each problem, and builds entries from it.
 * Entry 0 is a placeholder; entries 1 to count_ point back to their lines by 1-based position.
 * Refresh rebuilds the entries from the same lines, clearing every selection flag and setting
 * count_ back to the full listing. All index checks use count_, so setCount hides the later
 * entries.
 */
#include "clsTapiAdd.h"

#include <QStringList>

#include "ApplicationFolder.h"
#include "clsLog.h"

namespace lineconf {

const QString clsTapiAdd::kNoDeviceName = QStringLiteral("No Telephony Device Found");

clsTapiAdd::clsTapiAdd() {
  QStringList problems;
  lines_ = telephony::LineConfig::load(applicationFolder(), &problems);
  // The reader never puts a password into its descriptions.
  for (const QString& problem : problems)
    clsLog::instance().setLog(QStringLiteral("clsTapiAdd :: Lines.ini :: ") + problem);
  listAddresses();
}

qint16 clsTapiAdd::Count() const { return count_; }

void clsTapiAdd::setCount(qint16 intCount) {
  // Entries beyond the listed ones do not exist; reading them must not fail.
  if (intCount < 0 || intCount > entries_.size() - 1) return;
  // Only lowers or restores the number seen; entries_ itself is not shortened.
  count_ = intCount;
}

qint32 clsTapiAdd::MediaType() const { return mediaType_; }

void clsTapiAdd::setMediaType(qint32 lngMediaType) { mediaType_ = lngMediaType; }

void clsTapiAdd::Refresh() { listAddresses(); }

std::optional<telephony::LineSettings> clsTapiAdd::getAddress(qint16 intIndex) const {
  if (!isEntry(intIndex)) return std::nullopt;
  // position is 1-based, hence the minus one.
  return lines_.at(entries_.at(intIndex).position - 1);
}

QString clsTapiAdd::getAddressName(qint16 intIndex) const {
  return isEntry(intIndex) ? entries_.at(intIndex).name : kNoDeviceName;
}

bool clsTapiAdd::IsAddSelected(qint16 intIndex) const {
  return isEntry(intIndex) && entries_.at(intIndex).selected;
}

void clsTapiAdd::SelectAddress(qint16 intIndex, bool blnSelected) {
  if (isEntry(intIndex)) entries_[intIndex].selected = blnSelected;
}

void clsTapiAdd::listAddresses() {
  // The placeholder's position of -1 is never read, because isEntry rejects index 0.
  entries_ = {Entry{kNoDeviceName, -1, false}};
  for (int position = 1; position <= lines_.size(); ++position) {
    const telephony::LineSettings& line = lines_.at(position - 1);
    if (isListed(line)) entries_.append(Entry{line.name, position, false});
  }
  // Three lines, one of them reserved, give entries 0 to 2 and count_ 2.
  count_ = static_cast<qint16>(entries_.size() - 1);
}

// With any media type other than audio nothing is listed and count_ becomes 0.
bool clsTapiAdd::isListed(const telephony::LineSettings& line) const {
  // Every configured line carries audio and nothing else.
  return mediaType_ == kAudioMediaType && !telephony::LineConfig::isReservedName(line.name);
}

bool clsTapiAdd::isEntry(qint16 index) const { return index >= 1 && index <= count_; }

}  // namespace lineconf
