#pragma once

namespace flowcore {

// The type codes a property is declared with (the numbers of the variant
// types they stand for).
enum PropertyTypeCode : int {
  ptInteger16 = 2,
  ptInteger32 = 3,
  ptString = 8,
  ptBoolean = 11,
  ptUnsignedByte = 17,
};

}  // namespace flowcore
