#pragma once

#include <QString>

namespace callrunner {
class EmailAction;
}

// The process's e-mail sender for an application folder, shared by its
// lines. It lives as long as the application object, so a line that stops
// while its mail is still on the way never waits for that mail; the late
// outcome then reaches no line.
class SharedEmailAction {
 public:
  static callrunner::EmailAction& forFolder(const QString& applicationFolder);
};
