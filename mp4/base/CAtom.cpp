#include "mp4/base/CAtom.h"

#include <cinttypes>
#include <cstdarg>

CAtom::CAtom(CAtomBody& body)
    : m_nType(body.GetHeader().type),
      m_nPosition(body.GetHeader().position),
      m_nSize(body.GetHeader().size),
      m_bLargeHeader(body.GetHeader().large),
      m_pParent(body.GetHeader().parent)
{}

uint64_t CAtom::RecomputeSize()
{
    return m_nSize += kHeaderBytes;
}

uint64_t CAtom::UpdateSize()
{
    m_nSize = 0;
    RecomputeSize();
    if (GetHeaderSize() == kLargeHeaderBytes)
        m_nSize += kLargeHeaderBytes - kHeaderBytes;
    return m_nSize;
}

void CAtom::Put(CGeneralReader& out) const
{
    const bool large = GetHeaderSize() == kLargeHeaderBytes;
    out.Put<uint32_t>(large ? kLargeSizeMark : m_nSize);
    out.Put(m_nType);
    if (large)
        out.Put(m_nSize);
}

void CAtom::Print(int, int indent, FILE* file) const
{
    const std::string type = GetTypeString();
    PrintText(indent, file, "Atom: %c%c%c%c\tPosition: %" PRIu64 ", length=%" PRIu64 " \n", type[0], type[1], type[2],
              type[3], m_nPosition, m_nSize);
}

void CAtom::Verify(const MediaDataList*, int)
{
    throw Exception(L"CAtom::Verify not implemented");
}

void CAtom::Append(const CAtom*)
{
    throw Exception(kAppendNotImplemented);
}

CAtom* CAtom::GetParent(uint32_t type) const
{
    if (!m_pParent)
        throw Exception(L"%s Parent is null", GetTypeString());
    if (m_pParent->m_nType != type)
        throw Exception(L"%s Parent is not %s: %s", GetTypeString(), GetFourCCText(type), m_pParent->GetTypeString());
    return m_pParent;
}

void CAtom::PrintIndent(int count, FILE* file)
{
    std::fprintf(file, "%*s", count, "");
}

void CAtom::PrintText(int indent, FILE* file, const char* format, ...)
{
    PrintIndent(indent, file);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
}

void CAtom::PrintBytes(int indent, FILE* file, std::span<const uint8_t> bytes)
{
    PrintIndent(indent, file);
    for (const uint8_t byte : bytes)
        std::fprintf(file, "%x ", byte);
    std::fputc('\n', file);
}

void CAtom::PrintCharacters(FILE* file, std::span<const uint8_t> bytes)
{
    for (const uint8_t byte : bytes)
        std::fputc(byte, file);
}
