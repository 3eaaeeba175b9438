#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A file read for attaching to a message.
class MailAttachment {
 public:
  // Reads the file at path. Only a regular file (or a link to one) is read;
  // a directory, device, FIFO or socket, or a file that cannot be read,
  // gives nothing and the reason in error.
  static std::optional<MailAttachment> load(const QString& path, QString* error);

  QString fileName() const { return fileName_; }
  QString mimeType() const { return mimeType_; }
  QByteArray data() const { return data_; }

 private:
  MailAttachment(QString fileName, QString mimeType, QByteArray data);

  QString fileName_;
  QString mimeType_;
  QByteArray data_;
};
