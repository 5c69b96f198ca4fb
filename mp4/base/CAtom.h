#pragma once

#include "core/containers/KXArray.h"
#include "mp4/base/CAtomBody.h"
#include "mp4/base/Exception.h"
#include "mp4/base/FourCC.h"

#include <cstdio>

class CMDATAtom;

using MediaDataList = KXPointerArray<CMDATAtom>;

// One node of a file's tree. A class reads itself in the constructor that takes a CAtomBody, and is built anew by the
// one that takes a parent. Failures are thrown as an Exception. One thread uses a tree at a time.
class CAtom
{
public:
    static constexpr uint32_t kHeaderBytes = 8;
    static constexpr uint32_t kLargeHeaderBytes = 16;
    // The size field of a large header, which has the size in 64 bits behind the type.
    static constexpr uint32_t kLargeSizeMark = 1;
    static constexpr uint64_t kSmallestLargeSize = 0x7FFFFFFF;
    static constexpr uint64_t kUnlimited = UINT64_MAX;

    // The atom at the reader's position, of the class that its type and its parent's call for.
    // Null, with the reader where it was, when no atom of at most `parentLeft` bytes starts there.
    static std::unique_ptr<CAtom> Read(CGeneralReader& reader, CAtom* parent, uint64_t parentLeft);

    explicit CAtom(CAtomBody& body);
    CAtom(uint32_t type, CAtom* parent) : m_nType(type), m_pParent(parent) {}
    CAtom& operator=(const CAtom&) = delete;
    virtual ~CAtom() = default;

    virtual std::unique_ptr<CAtom> Copy(CAtom* parent) const = 0;
    // Each class adds its own bytes to the size and calls its base. UpdateSize is the way in.
    virtual uint64_t RecomputeSize();
    // Writes the size as it stands: after a change, UpdateSize comes first.
    virtual void Put(CGeneralReader& out) const;
    virtual void Print(int detail, int indent, FILE* file) const;
    // Checks the structure and finds the atoms that later questions go to. The list may be null.
    virtual void Verify(const MediaDataList* mediaData, int level);
    // Make the chunk offsets below the atom count from the start of their media data, or from that of the file.
    virtual void ConvertToRelative() {}
    virtual void ConvertToAbsolute() {}
    // Merges the same atom of a second file into this one.
    virtual void Append(const CAtom* other);

    // Makes the size the number of bytes that Put writes, and gives it.
    uint64_t UpdateSize();

    uint32_t GetType() const { return m_nType; }
    std::string GetTypeString() const { return GetFourCCText(m_nType); }
    // In the file that it was read from; 0 for a new atom.
    uint64_t GetPosition() const { return m_nPosition; }
    uint64_t GetSize() const { return m_nSize; }
    // An atom that was read with a large header keeps it, so that a write that changes nothing writes what it read.
    virtual uint32_t GetHeaderSize() const
    {
        return m_bLargeHeader || m_nSize >= kSmallestLargeSize ? kLargeHeaderBytes : kHeaderBytes;
    }
    CAtom* GetParent() const { return m_pParent; }
    // Throws unless the direct parent has this type.
    CAtom* GetParent(uint32_t type) const;

    static void PrintIndent(int count, FILE* file);

protected:
    CAtom(const CAtom&) = default;

    template <class Atom>
    static std::unique_ptr<Atom> CopyOf(const Atom& atom, CAtom* parent)
    {
        auto copy = std::make_unique<Atom>(atom);
        static_cast<CAtom&>(*copy).m_pParent = parent;
        return copy;
    }

    // The other side of a merge. One type may stand for several classes, and those do not merge.
    template <class Atom>
    static const Atom& Peer(const CAtom* other)
    {
        const auto* peer = dynamic_cast<const Atom*>(other);
        if (!peer)
            throw Exception(kAppendNotImplemented);
        return *peer;
    }

    [[gnu::format(printf, 3, 4)]] static void PrintText(int indent, FILE* file, const char* format, ...);
    // One line of hexadecimal numbers.
    static void PrintBytes(int indent, FILE* file, std::span<const uint8_t> bytes);
    static void PrintCharacters(FILE* file, std::span<const uint8_t> bytes);

    uint32_t m_nType;
    uint64_t m_nPosition = 0;
    uint64_t m_nSize = kHeaderBytes;
    bool m_bLargeHeader = false;

private:
    static constexpr const wchar_t* kAppendNotImplemented = L"Append not implemented for this atom";

    CAtom* m_pParent;
};

// Points to another atom of the same tree, as found by Verify. A copy belongs to another tree, so it starts null.
template <class Atom>
class CAtomLink
{
public:
    CAtomLink() = default;
    CAtomLink(const CAtomLink&) {}
    CAtomLink& operator=(const CAtomLink&) = delete;
    void operator=(Atom* atom) { m_pAtom = atom; }

    Atom* Get() const { return m_pAtom; }
    operator Atom*() const { return m_pAtom; }
    Atom* operator->() const
    {
        if (!m_pAtom)
            throw Exception(L"The atom has not been verified");
        return m_pAtom;
    }

private:
    Atom* m_pAtom = nullptr;
};

enum MEDIA_TYPES : char
{
    MEDIA_TYPE_AUDIO = 'a',
    MEDIA_TYPE_VIDEO = 'v',
    MEDIA_TYPE_OTHER = 'o',
};
