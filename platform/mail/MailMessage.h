#pragma once

#include <QString>

// One e-mail as the caller fills it in. The texts are used as given; the
// MIME writer checks and encodes them.
struct MailMessage {
  // The sender's address ("a@b" or "Name <a@b>"); empty sends as the local
  // account of the process.
  QString from;
  // One or several addresses separated by ';' or ','.
  QString to;
  QString subject;
  QString body;
  // Path of a regular file to attach; empty (or only blanks) attaches nothing.
  QString attachmentPath;
  // Marks the message as important for the recipient's mail program.
  bool highImportance = false;
};
