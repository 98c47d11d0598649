#pragma once
// Creating report objects by the type code of their record (and the class name of an
// add-in object).

#include "engine/core/errors.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace nq {

class TnqView;

// An add-in class name that no registered class answers.
class ClassNotFoundError : public Error {
public:
    using Error::Error;
};

// The new object, with its ID set, or nullptr for a code that creates nothing (5 to 9
// and above 10). For an unknown add-in class name the name and a carriage return are
// appended to the engine's missing-classes text, the flag is set, and
// ClassNotFoundError is thrown.
std::unique_ptr<TnqView> CreateObject(uint8_t objectType, std::string_view className = {});

} // namespace nq
