#pragma once

#include "core/text/KXString.h"

class CWebBrowserHelper
{
public:
    // Hands the address to the desktop, with "http://" in front when it has no scheme, and does not wait for it.
    static bool GotoURL(KXString url);
};
