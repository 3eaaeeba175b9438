/*
 * Delivers a prepared envelope to one SMTP server with a single libcurl easy transfer. send builds
 * the recipient list, streams the envelope content through readMessage from an UploadCursor,
 * applies the time limits and, when credentials are set, demands TLS. The outcome goes into a
 * MailAttempt whose error text names the server by displayName, without credentials, and adds
 * libcurl's reason and the last server reply code.
 */
#include "MailSmtpTransport.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace {

// Read position into the message; data must stay valid until the transfer ends.
struct UploadCursor {
  const QByteArray* data;
  qsizetype offset = 0;
};

// libcurl calls this repeatedly for upload data; each call copies at most size*count bytes and
// advances the offset, and returning 0 once every byte is sent ends the upload.
size_t readMessage(char* buffer, size_t size, size_t count, void* userData) {
  auto* cursor = static_cast<UploadCursor*>(userData);
  const size_t left = static_cast<size_t>(cursor->data->size() - cursor->offset);
  const size_t n = std::min(left, size * count);
  std::memcpy(buffer, cursor->data->constData() + cursor->offset, n);
  cursor->offset += static_cast<qsizetype>(n);
  return n;
}

// curl_global_init is not thread-safe, so call_once runs it a single time however many threads
// send.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

MailAttempt MailSmtpTransport::send(const MailSmtpServerAddress& server,
                                    const MailEnvelope& envelope, const Limits& limits) {
  initCurlOnce();
  MailAttempt attempt;
  attempt.way = MailWay::Smtp;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    attempt.errorCode = CURLE_FAILED_INIT;
    attempt.errorText = QStringLiteral("SMTP: the transfer library could not start");
    return attempt;
  }

  curl_slist* recipientList = nullptr;
  for (const QString& recipient : envelope.recipients) {
    // When an append fails the list built so far is kept, so nothing leaks.
    if (curl_slist* grown = curl_slist_append(recipientList, recipient.toUtf8().constData()))
      recipientList = grown;
  }
  std::unique_ptr<curl_slist, SlistDeleter> recipients(recipientList);
  UploadCursor cursor{&envelope.content};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const QByteArray url = server.url().toUtf8();
  const QByteArray sender = envelope.sender.toUtf8();
  const QByteArray user = server.userName().toUtf8();
  const QByteArray password = server.password().toUtf8();

  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Keeps libcurl from using signals for its timeouts, which matters when send runs off the main
  // thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeoutMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeoutMs));
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, sender.constData());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, readMessage);
  curl_easy_setopt(h, CURLOPT_READDATA, &cursor);
  // The declared size tells libcurl where the uploaded message ends.
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(envelope.content.size()));
  if (server.hasCredentials()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // A password only ever travels encrypted: STARTTLS is required.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  }

  const CURLcode result = curl_easy_perform(h);
  if (result == CURLE_OK) {
    attempt.ok = true;
    return attempt;
  }
  // The code of the last server response, such as 550 for a refused recipient; it stays 0 when no
  // reply came.
  long reply = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply);
  // The error buffer holds the more detailed text when libcurl filled it; otherwise the generic
  // text for the result code is used.
  const QString reason = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                                        : QString::fromUtf8(curl_easy_strerror(result));
  attempt.errorCode = result;
  attempt.errorText = QStringLiteral("SMTP to %1 failed: %2").arg(server.displayName(), reason);
  if (reply > 0) attempt.errorText += QStringLiteral(" (server reply %1)").arg(reply);
  return attempt;
}
