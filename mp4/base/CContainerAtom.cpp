#include "mp4/base/CContainerAtom.h"

namespace
{

constexpr size_t kFlagsBytes = 3;

} // namespace

CContainerAtom::CContainerAtom(const CContainerAtom& other) : CAtom(other), m_aryTrailingBytes(other.m_aryTrailingBytes)
{
    for (const CAtom* child : other.m_aryChildren)
        m_aryChildren.Add(child->Copy(this));
}

void CContainerAtom::ReadChildren(CAtomBody& body, uint32_t count)
{
    uint32_t found = 0;
    while (body.GetSizeLeft() >= kHeaderBytes && (count == 0 || found < count))
    {
        std::unique_ptr<CAtom> child = Read(body.GetReader(), this, body.GetSizeLeft());
        if (!child)
        {
            ReadTrailingBytes(body);
            break;
        }
        body.Consume(child->GetSize());
        m_aryChildren.Add(std::move(child));
        ++found;
    }
    if (found < count)
        throw Exception(L"CContainerAtom::ReadChildren didn't read the requested atoms");
}

void CContainerAtom::ReadTrailingBytes(CAtomBody& body)
{
    if (body.GetSizeLeft() > 0)
        m_aryTrailingBytes = body.ReadRest();
}

void CContainerAtom::PutChildren(CGeneralReader& out) const
{
    for (const CAtom* child : m_aryChildren)
        child->Put(out);
    out.PutString(m_aryTrailingBytes);
}

uint64_t CContainerAtom::RecomputeSize()
{
    for (CAtom* child : m_aryChildren)
        m_nSize += child->UpdateSize();
    m_nSize += m_aryTrailingBytes.size();
    return CAtom::RecomputeSize();
}

void CContainerAtom::Print(int detail, int indent, FILE* file) const
{
    CAtom::Print(detail, indent, file);
    for (const CAtom* child : m_aryChildren)
        child->Print(detail, indent + 1, file);
}

void CContainerAtom::ConvertToRelative()
{
    for (CAtom* child : m_aryChildren)
        child->ConvertToRelative();
}

void CContainerAtom::ConvertToAbsolute()
{
    for (CAtom* child : m_aryChildren)
        child->ConvertToAbsolute();
}

void CContainerAtom::Append(const CAtom* other)
{
    const auto& peer = Peer<CContainerAtom>(other);
    AppendRoot(other);
    for (const CAtom* child : peer.m_aryChildren)
    {
        int theirs = 0;
        int ours = 0;
        peer.FindChild(child->GetType(), theirs);
        CAtom* own = FindChild(child->GetType(), ours);
        if (ours == 1 && theirs == 1)
            own->Append(child);
        else if (ours > 0)
            AppendMultiple(child);
        else
            AppendMissing(child);
    }
}

void CContainerAtom::AppendMultiple(const CAtom* child)
{
    throw Exception(L"CContainerAtom::AppendMultiple not implemented for %s with child %s", GetTypeString(),
                    child->GetTypeString());
}

void CContainerAtom::AppendRoot(const CAtom*)
{
    throw Exception(L"CContainerAtom::AppendRoot not implemented for %s", GetTypeString());
}

void CContainerAtom::AppendMissing(const CAtom*)
{
    throw Exception(L"CContainerAtom::AppendMissing not implemented for %s", GetTypeString());
}

CAtom* CContainerAtom::FindChild(uint32_t type, int& index) const
{
    CAtom* found = nullptr;
    int count = 0;
    for (CAtom* child : m_aryChildren)
    {
        if (child->GetType() == type && count++ == index)
            found = child;
    }
    index = count;
    return found;
}

void CPlainContainerAtom::Put(CGeneralReader& out) const
{
    CContainerAtom::Put(out);
    PutChildren(out);
}

void CPlainContainerAtom::Print(int detail, int indent, FILE* file) const
{
    PrintIndent(indent, file);
    PrintLabel(file);
    std::fputc('\n', file);
    CContainerAtom::Print(detail, indent + 1, file);
}

CFullAtom::CFullAtom(CAtomBody& body) : CContainerAtom(body)
{
    if (body.GetSizeLeft() < kVersionAndFlagsBytes)
    {
        m_aryShortBody = body.ReadRest();
        m_bShort = true;
        return;
    }
    m_nVersion = body.Read<uint8_t>();
    m_nFlags = body.Read<uint32_t, kFlagsBytes>();
}

CFullAtom::CFullAtom(uint32_t type, CAtom* parent, uint8_t version, uint32_t flags)
    : CContainerAtom(type, parent), m_nVersion(version), m_nFlags(flags)
{
    m_nSize += kVersionAndFlagsBytes;
}

uint64_t CFullAtom::RecomputeSize()
{
    m_nSize += m_bShort ? m_aryShortBody.size() : kVersionAndFlagsBytes;
    return CContainerAtom::RecomputeSize();
}

void CFullAtom::Put(CGeneralReader& out) const
{
    CContainerAtom::Put(out);
    if (m_bShort)
        return out.PutString(m_aryShortBody);
    out.Put(m_nVersion);
    out.Put<uint32_t, kFlagsBytes>(m_nFlags);
}

void CFullAtom::Print(int detail, int indent, FILE* file) const
{
    CContainerAtom::Print(detail, indent, file);
    if (detail >= 1)
        PrintText(indent, file, "Version: %d, Flags: %x\n", m_nVersion, m_nFlags);
}

uint64_t CFullAtom::ReadTime(CAtomBody& body) const
{
    return m_nVersion == 0 ? body.Read<uint32_t>() : body.Read<uint64_t>();
}

void CFullAtom::PutTime(CGeneralReader& out, uint64_t time) const
{
    if (m_nVersion == 0)
        out.Put<uint32_t>(time);
    else
        out.Put(time);
}
