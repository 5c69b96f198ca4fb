#pragma once

#include "mp4/base/CGeneralReader.h"

#include <array>

class CAtom;

// Bytes that the format reserves. They are kept as they are: other readers take a file where they are not zero.
template <size_t Count>
using Reserved = std::array<uint8_t, Count>;

struct AtomHeader
{
    uint32_t type;
    uint64_t position;
    uint64_t size; // The header included.
    CAtom* parent;
    bool large = false; // Whether the size was read in 64 bits.
};

// What a reading constructor reads from: the bytes of one atom behind its header. Whatever would pass the end of the
// atom or of the file throws an Exception, before any memory is taken for it.
class CAtomBody
{
public:
    // The reader stands behind the header.
    CAtomBody(CGeneralReader& reader, const AtomHeader& header);

    const AtomHeader& GetHeader() const { return m_Header; }
    CGeneralReader& GetReader() const { return m_Reader; }
    uint64_t GetSizeLeft() const { return m_nSizeLeft; }
    // All of it, what has been read included.
    uint64_t GetBodySize() const { return m_Header.position + m_Header.size - m_nStart; }

    template <class T, size_t Width = sizeof(T)>
    T Read()
    {
        Require(Width);
        m_nSizeLeft -= Width;
        return m_Reader.Get<T, Width>();
    }
    template <class Numbers>
    void ReadEach(Numbers& numbers)
    {
        for (auto& number : numbers)
            number = Read<std::remove_reference_t<decltype(number)>>();
    }
    // The number of entries of the table that follows, which are known to be there.
    uint32_t ReadCount(uint32_t entryBytes);
    ByteVector ReadBytes(uint64_t count);
    ByteVector ReadRest() { return ReadBytes(m_nSizeLeft); }
    // Up to and including a zero byte, or to the end.
    ByteVector ReadString();
    // The 32 bits that lie `offset` bytes ahead.
    uint32_t Peek(uint32_t offset = 0);
    // Moves behind the atom, or to the end of a file that ends first.
    void SkipRest();
    // Moves back behind the header.
    void Rewind();
    // Counts bytes that were taken from the reader itself.
    void Consume(uint64_t count) { m_nSizeLeft -= count; }

    void Require(uint64_t count) const
    {
        if (count > m_nSizeLeft || count > m_Reader.GetBytesLeft())
            ThrowMissing(count);
    }
    // Throws unless the atom was read to its end.
    void RequireEmpty();

private:
    [[noreturn]] void ThrowMissing(uint64_t count) const;
    void SeekTo(uint64_t position);

    CGeneralReader& m_Reader;
    const AtomHeader m_Header;
    const uint64_t m_nStart;
    uint64_t m_nSizeLeft;
};
