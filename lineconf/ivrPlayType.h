#pragma once

namespace lineconf {

// Whether a prompt is spoken text or a wave file.
enum ivrPlayType { ptPlayText = 0, ptPlayFile = 1 };

}  // namespace lineconf
