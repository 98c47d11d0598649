#pragma once
// Exceptions of the engine. Every failure carries its message text (GBK); the user
// boundary turns them into message boxes.

#include <stdexcept>
#include <string>

namespace nq {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value cannot be converted or an operation is not defined for its kinds.
class VariantError : public Error {
public:
    using Error::Error;
};

// A stream ended early or holds bytes that cannot be what they claim to be.
class StreamError : public Error {
public:
    using Error::Error;
};

} // namespace nq
