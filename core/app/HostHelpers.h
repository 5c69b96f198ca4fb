#pragma once

#include "core/text/KXString.h"

// "1 match", "3 matches", with the label translated. With `labelAloneForOne` a count of 1 gives just "match".
KXString GetNumberWithLabel(long long count, const wchar_t* singular, const wchar_t* pluralSuffix,
                            bool labelAloneForOne = false);

// Shows a message box and returns when it is closed. Does nothing off the main thread.
void IMB(const wchar_t* text, const wchar_t* caption, KXString noShowAgainKey = {}, bool noShowAgainFlag = false,
         bool flag = true);

class CArchiveHelper
{
public:
    // False as well when an entry would land outside the folder.
    static bool UnpackFile(const wchar_t* archive, const wchar_t* folder);
};
