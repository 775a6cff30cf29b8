#pragma once
// Every conversion between sheet units and pixels rounds the same way: to the nearest
// integer, exact halves to the even neighbour. Written out rather than relying on the
// floating-point environment's rounding mode.
#include <climits>
#include <cmath>

// Values beyond what an int holds (absurd offsets at high zoom) are held at its ends, NaN at 0:
// converting them would be undefined.
inline int Nearest(double v) {
  if (!(v == v))
    return 0;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5)
    return f >= static_cast<double>(INT_MAX) - 1 ? INT_MAX : static_cast<int>(f) + 1;
  if (diff < 0.5)
    return static_cast<int>(f);
  const int i = static_cast<int>(f);
  return (i % 2 == 0 || i == INT_MAX) ? i : i + 1;
}

// Nearest(v / 2.0) in integers: the floor half, or the even one of floor and floor + 1 when
// v is odd.
inline int NearestHalf(int v) {
  const int lo = v >> 1; // arithmetic shift: the floor, also for negative v
  if ((v & 1) == 0)
    return lo;
  return (lo & 1) == 0 ? lo : lo + 1;
}
