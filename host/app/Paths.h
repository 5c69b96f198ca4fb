#pragma once

#include "core/text/KXString.h"

#include <string>

// A path of the command line as the libraries take it: absolute, so that it cannot be read as an address or a switch.
// Throws a Failure when it is not UTF-8, because the libraries would then reach another file.
KXString ToLibraryPath(const std::string& path);
