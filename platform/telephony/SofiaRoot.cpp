/*
 * Creates one sofia-sip event root for the process, attaches it to glib's default context and
 * shares it, and routes sofia's module logs into a Qt category with registered secrets masked.
 * acquire hands back the live root while any holder keeps it. Otherwise it checks that the
 * dispatcher is glib's, initialises sofia, creates the root and attaches its source. The secret
 * list is guarded by a mutex, since log lines may come from another thread.
 */
#include "SofiaRoot.h"

#include <sofia-sip/su_log.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <cstdarg>
#include <cstdio>

#include "TelephonyLog.h"

Q_LOGGING_CATEGORY(lcTelephony, "ivr.telephony")
Q_LOGGING_CATEGORY(lcSofia, "ivr.telephony.sofia")

// sofia-sip's per-module logs; not all of them are declared in its headers.
extern "C" {
extern su_log_t nua_log[];
extern su_log_t nta_log[];
extern su_log_t tport_log[];
extern su_log_t soa_log[];
extern su_log_t nea_log[];
extern su_log_t sresolv_log[];
extern su_log_t iptsec_log[];
}

namespace telephony {

namespace {

QMutex secretsMutex;  // sofia may log from its resolver thread
QStringList& secrets() {
  static QStringList list;
  return list;
}

QString maskSecrets(QString text) {
  QMutexLocker lock(&secretsMutex);
  for (const QString& secret : secrets())
    if (!secret.isEmpty()) text.replace(secret, QStringLiteral("****"));
  return text;
}

void logToQt(void*, char const* fmt, va_list ap) {
  // Longer lines are cut to 2047 bytes; vsnprintf always ends the buffer with a NUL.
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, fmt, ap);
  QString line = maskSecrets(QString::fromUtf8(buffer));
  while (line.endsWith(QLatin1Char('\n'))) line.chop(1);
  if (!line.isEmpty()) qCDebug(lcSofia).noquote() << line;
}

bool eventLoopRunsGlib() {
  auto* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()
                                                            ? QCoreApplication::instance()->thread()
                                                            : QThread::currentThread());
  // The check goes by class name, so no private Qt header is needed.
  return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

std::weak_ptr<SofiaRoot>& sharedRoot() {
  // Weak, so the root dies with its last holder and a later acquire creates a new one.
  static std::weak_ptr<SofiaRoot> root;
  return root;
}

}  // namespace

void SofiaRoot::routeLogs() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  for (su_log_t* log : {su_log_default, su_log_global, nua_log, nta_log, tport_log, soa_log,
                        nea_log, sresolv_log, iptsec_log})
    su_log_redirect(log, logToQt, nullptr);
}

std::shared_ptr<SofiaRoot> SofiaRoot::acquire(QString* error) {
  if (auto existing = sharedRoot().lock()) return existing;
  if (!eventLoopRunsGlib()) {
    if (error)
      *error = QStringLiteral(
          "SIP needs Qt's glib event loop (unset QT_NO_GLIB); no line can be started");
    qCCritical(lcTelephony).noquote() << "SIP needs Qt's glib event loop (QT_NO_GLIB is set)";
    return nullptr;
  }
  // Being static, su_init runs only on the first acquire; a failure is kept and makes every later
  // acquire fail.
  static const bool initialised = su_init() == 0;
  routeLogs();
  su_root_t* root = initialised ? su_glib_root_create(nullptr) : nullptr;
  if (!root) {
    if (error) *error = QStringLiteral("Cannot create the SIP event root");
    return nullptr;
  }
  // The stack runs on this (the main) thread: its callbacks need no locking.
  su_root_threading(root, 0);
  GSource* source = su_glib_root_gsource(root);
  // Attaching to the default context (null) lets Qt's glib dispatcher serve sofia's sockets and
  // timers.
  g_source_attach(source, nullptr);
  std::shared_ptr<SofiaRoot> created(new SofiaRoot(root, source));
  sharedRoot() = created;
  return created;
}

SofiaRoot::SofiaRoot(su_root_t* root, GSource* source) : root_(root), source_(source) {}

SofiaRoot::~SofiaRoot() {
  // The source goes first, so glib no longer dispatches into the root being destroyed.
  g_source_destroy(source_);
  su_root_destroy(root_);
}

void SofiaRoot::addSecret(const QString& secret) {
  QMutexLocker lock(&secretsMutex);
  if (!secret.isEmpty()) secrets().append(secret);
}

void SofiaRoot::removeSecret(const QString& secret) {
  QMutexLocker lock(&secretsMutex);
  // Only one copy is removed, so a secret added twice stays masked until both copies are removed.
  secrets().removeOne(secret);
}

}  // namespace telephony
