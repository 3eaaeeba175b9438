/*
 * Keeps at most kMaxKept open ODBC connections per thread, each with a timer started when it went
 * idle. take() first drops every entry idle past kMaxIdleMs, then removes and hands over the first
 * entry with the same connection string. keep() stores a connection that is still open at the
 * back, evicting the front entry, the one longest idle, when the cache is full.
 */
#include "OdbcConnectionCache.h"

#include <algorithm>

#include "OdbcConnection.h"

namespace flowcore {

OdbcConnectionCache::OdbcConnectionCache() = default;
OdbcConnectionCache::~OdbcConnectionCache() = default;

OdbcConnectionCache& OdbcConnectionCache::forThisThread() {
  // thread_local gives each thread its own cache, destroyed when the thread ends, so entries are
  // never shared and need no lock.
  thread_local OdbcConnectionCache cache;
  return cache;
}

void OdbcConnectionCache::dropStale() {
  std::erase_if(kept_, [](const Kept& kept) { return kept.idle.hasExpired(kMaxIdleMs); });
}

std::unique_ptr<OdbcConnection> OdbcConnectionCache::take(const QString& connectionString) {
  dropStale();
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) {
    return kept.connectionString == connectionString;
  });
  if (found == kept_.end()) return nullptr;
  std::unique_ptr<OdbcConnection> connection = std::move(found->connection);
  kept_.erase(found);
  return connection;
}

void OdbcConnectionCache::keep(const QString& connectionString,
                               std::unique_ptr<OdbcConnection> connection) {
  if (!connection || !connection->isOpen()) return;
  dropStale();
  if (kept_.size() >= kMaxKept) kept_.erase(kept_.begin());  // kept in the order they went idle
  Kept kept{connectionString, std::move(connection), {}};
  kept.idle.start();
  kept_.push_back(std::move(kept));
}

}  // namespace flowcore
