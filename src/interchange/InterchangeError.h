#pragma once
// The failure of an export or import, carrying the message the user is shown.
#include <stdexcept>

class EInterchange : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
