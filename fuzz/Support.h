#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run as a finding.
inline void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
