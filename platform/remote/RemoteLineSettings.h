#pragma once

namespace remote {

// The settings values a line reads while it runs, as the console holds them.
struct RemoteLineSettings {
  int Rings = 0;
  int Rate = 0;
  int Volume = 0;
  int Voice = 0;

  friend bool operator==(const RemoteLineSettings&, const RemoteLineSettings&) = default;
};

}  // namespace remote
