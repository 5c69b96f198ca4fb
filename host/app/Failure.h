#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

enum ExitCode : int
{
    kExitSuccess = 0,
    kExitFailure = 1,
    kExitUsage = 2,
};

// Ends the program with one line on standard error, after everything on the way has been cleaned up.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const std::string& message, ExitCode code = kExitFailure)
        : std::runtime_error(message), m_nExitCode(code)
    {}

    // With the reason in errno.
    static Failure OfSystem(const std::string& message) { return Failure(message + ": " + std::strerror(errno)); }

    ExitCode GetExitCode() const { return m_nExitCode; }

private:
    ExitCode m_nExitCode;
};
