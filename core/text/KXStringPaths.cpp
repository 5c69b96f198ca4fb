/*
 * Hands this string to the KXFilename helpers that do the work, so that the path rules live in one
 * place.
 */
#include "core/text/KXString.h"

#include "core/files/KXFilename.h"

void KXString::FixDirectoryPath(wchar_t separator)
{
    KXFilename::FixDirectoryPath(*this, separator, /*keepDoubleSeparator=*/true);
}

void KXString::AddDirectory(const KXString& folder)
{
    KXFilename::AddDirectory(*this, folder);
}

void KXString::IncrementFilename(bool restart)
{
    KXFilename::IncrementFilename(*this, restart);
}
