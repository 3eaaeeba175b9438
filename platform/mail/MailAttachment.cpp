#include "MailAttachment.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <cerrno>
#include <cstring>

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool readAll(int fd, QByteArray* data) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    data->append(buffer, n);
  }
}

}  // namespace

MailAttachment::MailAttachment(QString fileName, QString mimeType, QByteArray data)
    : fileName_(std::move(fileName)), mimeType_(std::move(mimeType)), data_(std::move(data)) {}

std::optional<MailAttachment> MailAttachment::load(const QString& path, QString* error) {
  auto fail = [&](const QString& reason) {
    if (error) *error = QStringLiteral("Attachment \"%1\" %2").arg(path, reason);
    return std::nullopt;
  };
  // Opened without blocking and checked on the open descriptor, so a FIFO
  // cannot hang the sender and the file cannot be swapped after the check.
  FileDescriptor file{
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT) return fail(QStringLiteral("does not exist"));
    return fail(QStringLiteral("cannot be opened: ") + systemError());
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0)
    return fail(QStringLiteral("cannot be read: ") + systemError());
  if (!S_ISREG(status.st_mode)) return fail(QStringLiteral("is not a regular file"));
  // Back to blocking reads for the regular file.
  ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
  QByteArray data;
  data.reserve(static_cast<qsizetype>(status.st_size));
  if (!readAll(file.fd, &data)) return fail(QStringLiteral("cannot be read: ") + systemError());

  const QString fileName = QFileInfo(path).fileName();
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  const QString mimeType =
      type.isDefault() ? QStringLiteral("application/octet-stream") : type.name();
  return MailAttachment(fileName, mimeType, data);
}
