#pragma once
// The demo database for server tests, once per test program: an SQLite file made from
// the repository's SQL (VELMO_DATABASE points at it) and, when the binaries are there,
// a throwaway PostgreSQL server holding the same data.

#include <string>

namespace nqtest {

std::string readSourceFile(const std::string& relativePath);

// The computer name under which the servers reach PostgreSQL ("127.0.0.1"), or empty
// with `whyNot` set when no server could be started for lack of binaries.
std::string postgresComputer(std::string& whyNot);

// Start each test needing PostgreSQL with this: skips with the reason, or fails when
// NQ_REQUIRE_POSTGRES is set (CI must not skip them silently).
#define NQ_NEED_POSTGRES(computer)                                                                 \
    std::string computer;                                                                          \
    do {                                                                                           \
        std::string whyNot_;                                                                       \
        computer = nqtest::postgresComputer(whyNot_);                                              \
        if (computer.empty()) {                                                                    \
            if (std::getenv("NQ_REQUIRE_POSTGRES"))                                                \
                FAIL() << whyNot_;                                                                 \
            GTEST_SKIP() << whyNot_;                                                               \
        }                                                                                          \
    } while (false)

} // namespace nqtest
