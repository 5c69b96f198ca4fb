/*
 * Converts tag values between stored bytes and text or numbers, and moves pictures between memory
 * and files. The functions share no state. Failure to load or save is reported by the result, not
 * by an exception of their own.
 */
#include "mp4/metadata/TagValues.h"

#include "core/containers/KXBuffer.h"
#include "core/files/KXFile.h"
#include "core/files/KXFileSystem.h"

#include <algorithm>

namespace TagValues
{

ByteVector EncodeText(const KXString& text)
{
    const std::string utf8 = text.ToUTF8();
    return {utf8.begin(), utf8.end()};
}

KXString DecodeText(std::span<const uint8_t> bytes)
{
    KXString text;
    if (!bytes.empty())
        text.FromUTF8NoNullTermination(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)));
    return text;
}

ByteVector EncodeNumber(uint64_t value, size_t width)
{
    uint8_t bytes[sizeof(value)];
    StoreBigEndian(bytes, value);
    // The value is stored in full and its tail is kept: 300 gives 01 2C in two bytes and 2C in
    // one. A width above eight would start before the array.
    return {std::end(bytes) - width, std::end(bytes)};
}

uint64_t DecodeNumber(std::span<const uint8_t> bytes)
{
    uint64_t value = 0;
    for (const uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

std::optional<ByteVector> LoadImage(const KXFilename& path)
{
    KXFile file;
    if (!path.GetFileExists() || !file.Open(path, KXFile::AccessRead, KXFile::ShareRead, KXFile::OpenExisting))
        return std::nullopt;
    const long long length = file.GetLength();
    if (length < 0 || length > UINT32_MAX)
        return std::nullopt;

    ByteVector image(length);
    for (unsigned done = 0, count = 0; done < length; done += count)
    {
        // A read of nothing counts as failure; otherwise a file that shrank meanwhile would keep
        // this loop going forever.
        if (!file.Read(image.data() + done, static_cast<unsigned>(length - done), count) || count == 0)
            return std::nullopt;
    }
    return image;
}

bool SaveImage(const ByteVector& image, const wchar_t* extension, KXString& path)
{
    path = KXFileSystem::GetTemporaryFilename(L"cover art", extension);
    return KXBuffer::s_ToFile(KXFilename::FromLiteral(path), image.data(), std::ssize(image));
}

} // namespace TagValues
