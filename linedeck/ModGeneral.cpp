/*
 * Holds one SQLite connection to the call log per object, plus an output device and a voice for
 * wave files that are made on first playback. Each object registers its connection under its own
 * name, so objects never share or close each other's connection. Errors go to critical message
 * boxes through the current presenter.
 */
#include "ModGeneral.h"

#include <QAtomicInt>
#include <QUrl>

#include "MessagePresenter.h"
#include "lineconf/ApplicationFolder.h"
#include "lineconf/PathResolver.h"
#include "lineconf/clsGeneral.h"
#include "platform/speech/device/DeviceOutput.h"
#include "platform/speech/Voice.h"

namespace linedeck {
namespace {

// The counter starts at 0, so names run linedeck-calllog-0, linedeck-calllog-1 and on; the atomic
// add keeps them distinct across threads.
QString newConnectionName() {
  static QAtomicInt counter;
  return QStringLiteral("linedeck-calllog-%1").arg(counter.fetchAndAddRelaxed(1));
}

void showCritical(QWidget* parent, const QString& text) {
  MessagePresenter::showMessage(parent, QMessageBox::Critical, text);
}

}  // namespace

const QString ModGeneral::kCallLogFileName = QStringLiteral("CallLog.db");

ModGeneral::ModGeneral() : connectionName_(newConnectionName()) {}

ModGeneral::~ModGeneral() {
  // The voice goes before the output, since it was handed a raw pointer to it.
  voice_.reset();
  output_.reset();
  if (QSqlDatabase::contains(connectionName_)) {
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
  }
}

bool ModGeneral::OpenConnection() {
  // Later calls reuse the connection under this name rather than adding the name twice.
  QSqlDatabase database =
      QSqlDatabase::contains(connectionName_)
          ? QSqlDatabase::database(connectionName_, false)
          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
  if (database.isOpen()) return true;
  // Read-write without creating: a missing call log stays missing.
  const QString path = lineconf::applicationFolder() + QLatin1Char('/') + kCallLogFileName;
  // URI mode makes "?mode=rw" in the database name take effect; the path is URL-encoded so blanks
  // in it survive.
  database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
  database.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
  return database.open();
}

QSqlDatabase ModGeneral::connection() const {
  return QSqlDatabase::database(connectionName_, false);
}

void ModGeneral::PlayWaveFile(const QString& path, QWidget* parent) {
  const QString folder = lineconf::applicationFolder();
  if (!lineconf::clsGeneral::IsFileExists(path, folder)) {
    showCritical(parent, QStringLiteral("File Not Found "));
    return;
  }
  // A path ending in a separator names a folder, so nothing plays and nothing is shown.
  if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) return;
  if (!ensurePlaybackVoice(parent)) return;
  const QString file = lineconf::PathResolver::resolve(path, folder);
  if (voice_->SpeakStream(file, speech::Voice::SVSFlagsAsync) == 0)
    showCritical(parent, voice_->errorString());
}

bool ModGeneral::ensurePlaybackVoice(QWidget* parent) {
  // The output is opened again on every call; the voice is made once and bound to that output.
  if (!output_) output_ = std::make_unique<speech::DeviceOutput>();
  if (!output_->open()) {
    showCritical(parent, output_->errorString());
    return false;
  }
  if (!voice_) {
    voice_ = std::make_unique<speech::Voice>();
    voice_->setOutput(output_.get());
  }
  return true;
}

}  // namespace linedeck
