#pragma once

#include "tags/Bytes.h"

// Replaces `out` by the bytes without the zero behind each FF, up to `maxBytes` of them. Gives how many stored bytes
// that took.
size_t Unsynchronize(ByteSpan stored, size_t maxBytes, KXBuffer& out);
