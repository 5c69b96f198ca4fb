#pragma once

#include "audio/ByteOrder.h"
#include "core/services/IKXReader.h"

#include <span>
#include <vector>

class CReaderBufferer;
class KXString;

using ByteVector = std::vector<uint8_t>;

// The byte stream under the atoms: it reads ahead or writes behind. Numbers are big-endian.
// Reading and writing throw an Exception, but a write that fails behind the caller shows only in Close.
class CGeneralReader
{
public:
    static constexpr int kBlockBytes = 65536;

    CGeneralReader();
    ~CGeneralReader();

    // The name is a text as CreateGenericReader takes it. Opening for writing creates or empties the file.
    bool Open(const KXString& name, bool forWriting);
    // Releases the stream. False when a written byte did not reach the file, with the reason in errno.
    bool Close(bool closeStream);
    bool GetIsOpen() const { return m_pStream && m_pStream->GetIsOpen(); }

    // As it was at Open.
    uint64_t GetLength() const { return m_nLength; }
    uint64_t GetPosition() const { return m_nPosition; }
    uint64_t GetBytesLeft() const { return m_nPosition < m_nLength ? m_nLength - m_nPosition : 0; }
    // For reading. Nothing changes when it fails.
    [[nodiscard]] bool Seek(uint64_t position);

    uint8_t GetByte()
    {
        if (m_nReadIndex == m_aryReadAhead.size())
            ReadAhead();
        ++m_nPosition;
        return m_aryReadAhead[m_nReadIndex++];
    }
    template <class T, size_t Width = sizeof(T)>
    T Get()
    {
        uint64_t value = 0;
        for (size_t i = 0; i < Width; ++i)
            value = value << 8 | GetByte();
        return static_cast<T>(value);
    }
    void GetBytes(std::span<uint8_t> bytes);
    // Up to `maxCount` bytes; without `readAll` a zero byte is the last.
    void GetString(ByteVector& bytes, uint64_t maxCount, bool readAll);

    // The width is the type's unless it is given, so name the type where the argument has another.
    template <class T, size_t Width = sizeof(T)>
    void Put(T value)
    {
        uint8_t bytes[Width];
        StoreBigEndian<T, Width>(bytes, value);
        PutString(bytes);
    }
    template <class Numbers>
    void PutEach(const Numbers& numbers)
    {
        for (const auto number : numbers)
            Put(number);
    }
    void PutZeros(int count);
    void PutString(std::span<const uint8_t> bytes);
    // Copies the bytes [start, end) of the source, which keeps its position but cannot be written to afterwards.
    void WriteFromFile(CGeneralReader* source, uint64_t start, uint64_t end);

private:
    void ReadAhead();
    bool SeekStream(uint64_t position);
    bool CloseWriter();

    KXReaderPtr m_pStream;
    uint64_t m_nLength = 0;
    uint64_t m_nPosition = 0;
    ByteVector m_aryReadAhead;
    size_t m_nReadIndex = 0;
    std::unique_ptr<CReaderBufferer> m_pWriter;
    bool m_bWriteFailed = false;
};
