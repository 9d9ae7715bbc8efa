/*
 * Prints a Vector2 as (x, y); the header needs only iosfwd.
 */
#include "platform/core/Vector2.h"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& os, const Vector2& v) { return os << '(' << v.x << ", " << v.y << ')'; }

}  // namespace engine
