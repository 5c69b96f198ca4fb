#pragma once

#include <cstdint>

class IKXReader;
class KXFilename;
class KXString;

// A growable block of bytes. It never throws: when memory runs out it gives null or false. Lowering the size keeps the
// storage.
class KXBuffer
{
public:
    // The limit of ToFile that means everything.
    static constexpr int kWholeContent = 0x7fffffff;

    KXBuffer() = default;
    // Stays empty when the bytes cannot be had.
    explicit KXBuffer(int64_t size, bool zero = true);
    KXBuffer(const KXBuffer& other);
    KXBuffer(KXBuffer&& other) noexcept { Swap(other); }
    KXBuffer& operator=(KXBuffer other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~KXBuffer();

    // Null while there is no storage.
    unsigned char* GetData() { return m_pData; }
    const unsigned char* GetData() const { return m_pData; }
    int64_t GetSize() const { return m_nSize; }
    int64_t GetAllocated() const { return m_nAllocated; }
    bool IsEmpty() const { return m_nSize == 0; }
    unsigned char& operator[](int64_t index) { return m_pData[index]; }
    unsigned char operator[](int64_t index) const { return m_pData[index]; }
    unsigned char* begin() { return m_pData; }
    unsigned char* end() { return m_pData + m_nSize; }
    const unsigned char* begin() const { return m_pData; }
    const unsigned char* end() const { return m_pData + m_nSize; }
    bool operator==(const KXBuffer& other) const;

    // Room for `count` bytes behind the content, which `advance` makes part of it. Storage that has to grow grows by at
    // least `extra`. Null, with nothing changed, when memory runs out.
    unsigned char* GetAppendBlock(int64_t count, bool zero = false, int64_t extra = 0, bool advance = true);
    // The data may lie in this buffer.
    bool Append(const void* data, int64_t count, int64_t extra = 0);
    // Characters above 255 become "?".
    void AppendStringANSI(const KXString& text, bool terminate, int64_t extra = 0);
    void PadForBlockAlign(int64_t block, unsigned char fill = 0, int64_t extra = 0);

    bool SetSize(int64_t size, bool zero = false);
    // Both are false for a count below 1.
    bool RemoveLeft(int64_t count);
    bool RemoveRight(int64_t count);
    void Empty(bool freeMemory = false);
    void Swap(KXBuffer& other) noexcept;

    // A range that is empty or not wholly there empties the buffer and gives false. A count of -1 means the rest.
    bool FromBuffer(const KXBuffer& source, int64_t count = -1, int64_t offset = 0);
    bool FromBuffer(const void* data, int64_t count);
    void FromStringBase64(const KXString& text);
    // In lines of 64 symbols.
    KXString ToStringBase64() const;

    // The first of the offsets start, start + step, ... at which the pattern stands, or -1.
    int64_t Search(const unsigned char* pattern, int64_t length, int64_t start = 0, int step = 1) const;
    // Most significant bit first; 0 when the bits are not all there.
    unsigned ReadBits(int64_t bitOffset, int count) const;

    // A local file or URL. A maximum length of -1 means no limit.
    bool FromFile(const KXFilename& name, int64_t maximumLength = -1, bool allowReader = true);
    // The next bytes of an open stream (-1: all the rest). True when it gave any.
    bool FromReader(IKXReader* reader, int64_t count = -1);
    // Both create missing folders, and are false when there is nothing to write.
    bool ToFile(const KXFilename& name, int limit = kWholeContent) const;
    static bool s_ToFile(const KXFilename& name, const unsigned char* data, int64_t count);

private:
    bool Grow(int64_t needed, int64_t extra);

    unsigned char* m_pData = nullptr;
    int64_t m_nSize = 0;
    int64_t m_nAllocated = 0;
};
