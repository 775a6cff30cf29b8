#pragma once
// Internal consistency checks of the drawing objects raise this; the text names the class.
#include <stdexcept>

class EInvalidPointer : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
