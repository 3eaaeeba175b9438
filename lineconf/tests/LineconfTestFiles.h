#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Small file helpers shared by the Lineconf tests.
namespace lineconftest {

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every line of every hourly log file in the folder.
inline QString allLogText(const QString& logFolder) {
  QString text;
  for (const QString& name : QDir(logFolder).entryList({"*.Log"}, QDir::Files))
    text += QString::fromUtf8(readAll(logFolder + "/" + name));
  return text;
}

}  // namespace lineconftest
