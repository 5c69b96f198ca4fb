/*
 * Implements the storage side of a copy-on-write string: construction, assignment, buffer access,
 * appending and inserting. Each string holds only a pointer to its characters, from which the
 * header with length, capacity, reference count and manager is found. Text is written between
 * GetBuffer, which gives the string a buffer of its own and locks it, and ReleaseBuffer, which
 * sets terminator and length and makes it shareable again. Appending, inserting and joining all
 * end in Splice.
 */
#include "core/text/KXString.h"

#include "core/text/KXStringGlobals.h"

#include <algorithm>
#include <bit>
#include <cwchar>
#include <functional>
#include <new>

namespace
{

// Buffers double up to this many characters, and then grow in steps of it.
constexpr int kLargeStep = 0x100000;

int CheckLength(int64_t length)
{
    // INT_MAX itself is refused too, so that length + 1, with the terminator, still fits an int.
    if (length >= INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(length);
}

int GetGrownRoom(int length)
{
    // A length of 7 gives 8 and 8 gives 16. Above the limit the length is rounded up to a whole
    // step, so 0x100001 gives 0x200000.
    if (length <= kLargeStep)
        return static_cast<int>(std::bit_ceil(static_cast<unsigned>(length) + 1));
    return CheckLength((int64_t{length} + kLargeStep - 1) / kLargeStep * kLargeStep);
}

bool GetIsLocked(const KXStringBuffer* buffer)
{
    return buffer->m_nReferences.load(std::memory_order_relaxed) == KXStringBuffer::kLocked;
}

// Acquires, so that what the other owners read before they let go comes before what this one writes.
bool GetIsShared(const KXStringBuffer* buffer)
{
    return buffer->m_nReferences.load(std::memory_order_acquire) > 1;
}

void Release(KXStringBuffer* buffer)
{
    const int references = buffer->m_nReferences.load(std::memory_order_acquire);
    if (references == KXStringBuffer::kStatic)
        return;
    // A sole owner skips the atomic decrement. If two owners both read 2 above, their decrements
    // return 2 and 1, and only the second deletes.
    if (references <= 1 || buffer->m_nReferences.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        buffer->m_pManager->Delete(buffer);
}

wchar_t* Duplicate(IKXStringManager& manager, const wchar_t* text, int length)
{
    return manager.NewKXStringBuffer(text, length, -1, /*allowEmpty=*/false, /*lengthIsExact=*/true, /*useCache=*/true);
}

wchar_t* ShareOrDuplicate(IKXStringManager& manager, KXStringBuffer* source)
{
    // A locked buffer may still be written through the pointer its owner handed out, so sharing it
    // would let those writes show in the copy.
    if (source->m_nLength == 0 || GetIsLocked(source) || source->m_pManager != &manager)
        return Duplicate(manager, source->GetCharacters(), source->m_nLength);
    // Relaxed is enough, as the source string already holds a reference that keeps the buffer
    // alive.
    source->m_nReferences.fetch_add(1, std::memory_order_relaxed);
    return source->GetCharacters();
}

std::wstring_view View(const wchar_t* text, int length)
{
    return text && length > 0 ? std::wstring_view(text, length) : std::wstring_view();
}

KXString Join(const wchar_t* left, int leftLength, const wchar_t* right, int rightLength)
{
    KXString joined;
    joined.Append4(left, leftLength, right, rightLength);
    return joined;
}

} // namespace

KXString::KXString() : m_pData(KXStringGlobals::Get().GetEmptyKXStringData()) {}

KXString::KXString(const wchar_t* text) : m_pData(Duplicate(KXStringGlobals::Get(), text, -1)) {}

// The clamp keeps a negative count from reaching Duplicate as the -1 that stands for a text of
// unstated length.
KXString::KXString(const wchar_t* text, int length)
    : m_pData(Duplicate(KXStringGlobals::Get(), text, std::max(length, 0)))
{}

KXString::KXString(const KXString& other) : m_pData(ShareOrDuplicate(KXStringGlobals::Get(), other.GetHeader())) {}

KXString::KXString(const KXXString& text) : KXString(text.Get()) {}

KXString::KXString(std::wstring_view text) : KXString(text.data(), CheckLength(text.size())) {}

KXString::~KXString()
{
    Release(GetHeader());
}

void KXString::Adopt(wchar_t* characters)
{
    // The new characters were made before this call, so they may have been copied from the buffer
    // that is released here.
    Release(KXStringBuffer::FromCharacters(std::exchange(m_pData, characters)));
}

KXString& KXString::operator=(const KXString& other)
{
    if (m_pData == other.m_pData)
        return *this;

    if (other.IsEmpty())
    {
        Empty();
    }
    else if (GetIsLocked(GetHeader()))
    {
        // A locked target stays locked: it gets its own copy, and GetBuffer locks the new buffer.
        // Pointers handed out earlier are no longer valid.
        Adopt(Duplicate(*GetHeader()->m_pManager, other.m_pData, other.GetLength()));
        GetBuffer();
    }
    else
    {
        Adopt(ShareOrDuplicate(*GetHeader()->m_pManager, other.GetHeader()));
    }
    return *this;
}

KXString& KXString::operator=(const wchar_t* text)
{
    // The temporary copies the text first, so the text may lie in this string.
    return *this = KXString(text);
}

KXString& KXString::operator=(const KXXString& text)
{
    return *this = text.Get();
}

int KXString::GetLength(const wchar_t* text)
{
    return text ? CheckLength(std::wcslen(text)) : 0;
}

wchar_t* KXString::AllocSysString() const
{
    return KXCom::SysAllocString(m_pData);
}

void KXString::Empty()
{
    if (IsEmpty())
        return;
    // A shared buffer is left to its other owners. An unshared one is kept, with its capacity, for
    // later text.
    if (GetIsShared(GetHeader()))
        return Adopt(GetHeader()->m_pManager->GetEmptyKXStringData());
    m_pData[0] = L'\0';
    GetHeader()->m_nLength = 0;
}

void KXString::SetAt(int index, wchar_t c)
{
    if (index < 0 || index >= GetLength())
        return;
    GetBuffer()[index] = c;
    // Passing the length keeps it unchanged when a NUL is written: setting index 1 of "abc" to NUL
    // still leaves 3 characters.
    ReleaseBuffer(GetLength());
}

wchar_t* KXString::GetBuffer(int length, bool exact, bool keep)
{
    const KXStringBuffer* old = GetHeader();
    const bool shared = GetIsShared(old);
    if (shared || length >= old->m_nCapacity)
    {
        // Only an unshared buffer that is too small grows with slack; detaching from a shared one
        // takes just the room asked for.
        const int room = length < 0 ? old->m_nLength : shared || exact ? length : GetGrownRoom(length);
        // While a buffer is locked its stored length may be out of date, so it is not passed on as
        // exact.
        Adopt(old->m_pManager->NewKXStringBuffer(keep ? m_pData : nullptr, old->m_nLength, room, /*allowEmpty=*/true,
                                                 /*lengthIsExact=*/!GetIsLocked(old), /*useCache=*/true));
    }
    GetHeader()->m_nReferences.store(KXStringBuffer::kLocked, std::memory_order_relaxed);
    return m_pData;
}

void KXString::ReleaseBuffer(int length)
{
    KXStringBuffer* buffer = GetHeader();
    if (GetIsShared(buffer))
        return;
    // The limit of capacity - 1 leaves a place for the terminator. A length given by the caller
    // must stay below the capacity as well.
    if (length < 0)
        length = static_cast<int>(wcsnlen(m_pData, buffer->m_nCapacity - 1));
    m_pData[length] = L'\0';
    buffer->m_nLength = length;
    buffer->m_nReferences.store(1, std::memory_order_relaxed);
}

void KXString::FromStringInMemoryFast(const wchar_t* text, int length)
{
    if (!text || length < 1)
        return Empty();
    // GetBuffer without keep would discard the very characters to be copied, so a text from this
    // buffer is duplicated first.
    if (GetHolds(text))
        return Adopt(Duplicate(*GetHeader()->m_pManager, text, length));
    std::copy_n(text, length, GetBuffer(length, /*exact=*/true, /*keep=*/false));
    ReleaseBuffer(length);
}

bool KXString::GetHolds(const wchar_t* text) const
{
    // std::less orders unrelated pointers reliably, where a plain < need not. The range spans the
    // whole capacity, not just the current text.
    return !std::less()(text, m_pData) && std::less()(text, m_pData + GetCapacity());
}

// The index must lie in 0..length; callers pass an end of the text or check it first.
void KXString::Splice(int index, std::initializer_list<std::wstring_view> texts, int growBy)
{
    int64_t added = 0;
    bool ownText = false;
    for (const std::wstring_view text : texts)
    {
        added += text.size();
        ownText |= GetHolds(text.data());
    }
    if (added == 0)
        return;

    // Growing frees, and inserting moves, the characters that such a text points at.
    if (ownText)
    {
        // The joined copy lies outside this buffer, so the nested call does not come back here.
        std::wstring copy;
        for (const std::wstring_view text : texts)
            copy += text;
        return Splice(index, {copy}, growBy);
    }

    const int length = GetLength();
    const int total = CheckLength(length + added);
    const bool growInSteps = growBy >= 1 && total >= GetCapacity();
    // With growBy 16, a total of 20 that no longer fits gives (21 / 16 + 1) * 16 = 32.
    const int room = growInSteps ? CheckLength((int64_t{total + 1} / growBy + 1) * growBy) : total;

    wchar_t* gap = GetBuffer(room, /*exact=*/growInSteps) + index;
    // Copying from the back keeps the overlapping tail intact. Inserting "XY" at 1 in "abc" moves
    // "bc" to positions 3 and 4, then fills 1 and 2.
    std::copy_backward(gap, m_pData + length, m_pData + total);
    for (const std::wstring_view text : texts)
        gap = std::copy(text.begin(), text.end(), gap);
    ReleaseBuffer(total);
}

KXString& KXString::operator+=(const KXString& text)
{
    // Assignment can share the other buffer instead of copying it.
    if (IsEmpty())
        return *this = text;
    Append(text, text.GetLength());
    return *this;
}

KXString& KXString::operator+=(const wchar_t* text)
{
    Append(text, GetLength(text));
    return *this;
}

KXString& KXString::operator+=(wchar_t c)
{
    // Appending a NUL adds nothing, whereas Insert with a NUL puts it in and counts it.
    Append(&c, c ? 1 : 0);
    return *this;
}

void KXString::Append(const wchar_t* text, int length, int growBy)
{
    Splice(GetLength(), {View(text, length)}, growBy);
}

void KXString::Append4(const wchar_t* text1, int length1, const wchar_t* text2, int length2, const wchar_t* text3,
                       int length3, const wchar_t* text4, int length4, int growBy)
{
    Splice(GetLength(), {View(text1, length1), View(text2, length2), View(text3, length3), View(text4, length4)},
           growBy);
}

void KXString::AppendLeft(wchar_t c, int count)
{
    if (count > 0)
        Splice(0, {std::wstring(count, c)}, -1);
}

int KXString::Insert(int index, wchar_t c)
{
    if (index >= 0 && index <= GetLength())
        Splice(index, {View(&c, 1)}, -1);
    return GetLength();
}

int KXString::Insert(int index, const wchar_t* text)
{
    if (index >= 0 && index <= GetLength())
        Splice(index, {View(text, GetLength(text))}, -1);
    return GetLength();
}

KXString operator+(const KXString& left, const KXString& right)
{
    return Join(left, left.GetLength(), right, right.GetLength());
}

KXString operator+(const KXString& left, const wchar_t* right)
{
    // With nothing to add, the result is a plain copy of the left string, which can share its
    // buffer.
    return right && *right ? Join(left, left.GetLength(), right, KXString::GetLength(right)) : left;
}

KXString operator+(const KXString& left, wchar_t right)
{
    return right ? Join(left, left.GetLength(), &right, 1) : left;
}

KXString operator+(const wchar_t* left, const KXString& right)
{
    return Join(left, KXString::GetLength(left), right, right.GetLength());
}

KXString operator+(wchar_t left, const KXString& right)
{
    return left ? Join(&left, 1, right, right.GetLength()) : right;
}
