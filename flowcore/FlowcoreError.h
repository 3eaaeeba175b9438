#pragma once

#include <QString>
#include <stdexcept>

namespace flowcore {

// The failure thrown by the object model: a lookup of a property, a key or
// a node's module object that is not there, a stored value that does not
// convert to the type a getter returns, or a key that is already taken.
class FlowcoreError : public std::runtime_error {
 public:
  enum class Kind {
    MissingProperty,
    Conversion,
    DuplicateKey,
    MissingKey,
    InvalidTypeCode,
    MissingObject  // a module node without its module object
  };

  FlowcoreError(Kind kind, const QString& message);

  Kind kind() const { return kind_; }
  QString message() const { return QString::fromUtf8(what()); }

 private:
  Kind kind_;
};

}  // namespace flowcore
