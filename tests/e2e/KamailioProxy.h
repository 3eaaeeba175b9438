#pragma once

#include <QMap>
#include <QProcess>
#include <QString>

// Kamailio started by a test as its own child, in the foreground, on a
// configuration the project ships with only its listening address (a UDP
// port of its own on 127.0.0.1) and the paths it names rewritten (the
// test's dispatcher list or accounts folder). Ended (with every process it
// forked) when the object goes, whatever way the test ends.
class KamailioProxy {
 public:
  // The kamailio program, or empty when it is not installed.
  static QString executable();

  // definitions: the configuration's "#!define NAME value" lines to rewrite
  // besides LISTEN_ADDRESS, each name with its new value as written there
  // (a path in double quotes).
  KamailioProxy(const QString& shippedConfig, const QMap<QString, QString>& definitions);
  ~KamailioProxy();
  KamailioProxy(const KamailioProxy&) = delete;
  KamailioProxy& operator=(const KamailioProxy&) = delete;

  // Starts it and waits until it listens; an empty text or why it did not.
  QString start();
  quint16 port() const { return port_; }
  // What it logged, for failure messages.
  QString log() const;
  // A number the shipped configuration gives a module's parameter
  // (modparam("tm", "fr_timer", 2000)), or -1 when it gives none.
  int shippedParameter(const QString& module, const QString& name) const;

 private:
  // A port taken free may be bound by another program before Kamailio binds
  // it: Kamailio then ends at once and starts again on another.
  static constexpr int kMaxBindRetries = 3;

  QString writeConfig();
  bool launch();
  void stop();

  QString shippedConfig_;
  QMap<QString, QString> definitions_;
  QString configFile_;
  QString logFile_;
  quint16 port_ = 0;
  QProcess process_;
};
