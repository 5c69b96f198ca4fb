#pragma once

#include <string>
#include <string_view>

// Text that a terminal shows as it stands: valid UTF-8 (platform::ValidUtf8), in which each control character is
// written as \xHH, or \u00HH for those above 127, so that no stored or outside text ends a line, moves the cursor or
// starts an escape sequence.
std::string GetShown(std::string_view text);
