// The four directions to which a pictogram turns its upright picture.
#pragma once

#include <cstdint>

enum TOrientationType : uint8_t { otUp, otDown, otLeft, otRight };

// otLeft and otRight lie on their side: the control's Width and Height are
// the upright picture's height and width.
constexpr bool IsSideways(TOrientationType O) { return O == otLeft || O == otRight; }
