#include "TelephonyService.h"

#include <algorithm>

#include "LineConfig.h"
#include "TelephonyAddress.h"
#include "platform/telephony/detail/TelephonyLog.h"

namespace telephony {

TelephonyService::TelephonyService(QObject* parent) : QObject(parent) {}

TelephonyService::~TelephonyService() { stopRegistered(); }

void TelephonyService::stopRegistered() {
  // The lines started through this object end with it (or with a new
  // reading of the lines); an address somebody still holds stays as a
  // stopped listing.
  for (const auto& [token, address] : std::as_const(tokens_)) address->stop();
  tokens_.clear();
}

bool TelephonyService::initialize(const QString& appFolder, QString* error) {
  stopRegistered();
  configurationErrors_.clear();
  lines_ = LineConfig::load(appFolder, &configurationErrors_);
  addresses_ = sharedTable(lines_);
  for (const QString& problem : configurationErrors_) qCWarning(lcTelephony).noquote() << problem;
  if (lines_.isEmpty() && !configurationErrors_.isEmpty()) {
    if (error) *error = configurationErrors_.join(QLatin1Char('\n'));
    return false;
  }
  return true;
}

std::shared_ptr<TelephonyService::AddressTable> TelephonyService::sharedTable(
    const QList<LineSettings>& lines) {
  // Keyed by the shared reading of the file: a new reading gets new addresses.
  static QHash<const LineSettings*, std::weak_ptr<AddressTable>> tables;
  if (auto table = tables.value(lines.constData()).lock()) return table;
  auto table = std::make_shared<AddressTable>();
  table->entries.resize(lines.size());
  table->indexByName.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) table->indexByName.insert(lines.at(i).name, i);
  tables.removeIf([](const auto& entry) { return entry.value().expired(); });
  tables.insert(lines.constData(), table);
  return table;
}

TelephonyService::Address TelephonyService::addressAt(qsizetype index) {
  Address address = addresses_->entries.at(index).toStrongRef();
  if (!address) {
    address = Address(new TelephonyAddress(lines_.at(index)));
    addresses_->entries[index] = address;
  }
  return address;
}

QList<TelephonyService::Address> TelephonyService::addresses() {
  QList<Address> listed;
  if (!addresses_) return listed;
  listed.reserve(lines_.size());
  for (qsizetype i = 0; i < lines_.size(); ++i) listed.append(addressAt(i));
  return listed;
}

TelephonyService::Address TelephonyService::address(const QString& name) {
  if (!addresses_) return {};
  const auto found = addresses_->indexByName.constFind(name);
  return found == addresses_->indexByName.cend() ? Address() : addressAt(*found);
}

int TelephonyService::registerCallNotifications(TelephonyAddress* address, QString* error) {
  // Found by its name, then checked to be this reading's object: an
  // address of another reading may carry the same name.
  Address held;
  if (address && addresses_) {
    const auto found = addresses_->indexByName.constFind(address->name());
    if (found != addresses_->indexByName.cend())
      held = addresses_->entries.at(*found).toStrongRef();
    if (held.data() != address) held.reset();
  }
  if (!held) {
    if (error) *error = QStringLiteral("Not an address of this telephony object");
    return 0;
  }
  // The address is shared with the other objects of the process: one of
  // them may have started it already.
  if (held->isStarted()) {
    if (error) *error = QStringLiteral("%1 is already in use").arg(held->name());
    return 0;
  }
  if (!held->start(error)) return 0;
  connect(held.data(), &TelephonyAddress::stopped, this, &TelephonyService::lineStopped,
          Qt::UniqueConnection);
  const int token = nextToken_++;
  tokens_.append({token, held});
  return token;
}

void TelephonyService::unregisterNotifications(int token) {
  // Held until it has stopped: its stack frees the port on its own time.
  const auto found = std::find_if(tokens_.cbegin(), tokens_.cend(),
                                  [token](const auto& entry) { return entry.first == token; });
  if (found == tokens_.cend()) return;
  const Address address = found->second;
  tokens_.erase(found);
  stoppingAddresses_.append(address);
  address->stop();
}

void TelephonyService::shutdown() {
  for (const auto& [token, address] : std::as_const(tokens_)) {
    if (!address->isStarted()) continue;
    ++stopping_;
    stoppingAddresses_.append(address);
    address->stop();
  }
  tokens_.clear();
  if (stopping_ == 0) emit shutdownFinished();
}

void TelephonyService::lineStopped() {
  // Released later: the address is still inside its own signal.
  auto* stopped = qobject_cast<TelephonyAddress*>(sender());
  for (qsizetype i = 0; i < stoppingAddresses_.size(); ++i) {
    if (stoppingAddresses_[i].data() != stopped) continue;
    QMetaObject::invokeMethod(
        this, [held = stoppingAddresses_.takeAt(i)] {}, Qt::QueuedConnection);
    break;
  }
  if (stopping_ > 0 && --stopping_ == 0) emit shutdownFinished();
}

}  // namespace telephony
