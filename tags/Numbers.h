#pragma once

#include "core/text/KXString.h"

// The shortest text, without an exponent and with "." as its point, that KXString::GetDouble reads back as `value`.
KXString FormatShortest(double value);
