#pragma once
#include <stdexcept>
#include <string>

// Every failure of the model (load, import, save, bad index) is thrown as this; the message
// says what went wrong and, for data files, in which file and on which line.
class TModelError : public std::runtime_error {
public:
  explicit TModelError(const std::string& message) : std::runtime_error(message) {}
};
