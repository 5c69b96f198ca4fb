#include "core/text/KXStringGlobals.h"

#include "core/text/KXString.h"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#define KX_ADDRESS_SANITIZER __has_feature(address_sanitizer)
#else
#define KX_ADDRESS_SANITIZER 0
#endif

namespace
{

constexpr int kCachedCapacityLimit = 1032;
constexpr int kGoodEnoughSlack = 16;
constexpr wchar_t kNoBreakSpace = 0xA0;

// The zero of every script whose digits are read as numbers.
constexpr wchar_t kZeroDigits[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
                                   0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

bool GetIsCacheable(int capacity)
{
    return KXStringGlobals::GetCachesBuffers() && capacity < kCachedCapacityLimit;
}

// The manager outlives every string, so it has no destructor in which to do this.
struct CCacheCloser
{
    ~CCacheCloser() { KXStringGlobals::Get().CloseCache(); }
} g_CacheCloser;

} // namespace

KXStringGlobals& KXStringGlobals::Get()
{
    // Static storage, so that a module that is unloaded leaves no manager behind.
    alignas(KXStringGlobals) static unsigned char s_Storage[sizeof(KXStringGlobals)];
    static KXStringGlobals* const s_pManager = new (s_Storage) KXStringGlobals;
    return *s_pManager;
}

KXStringGlobals::KXStringGlobals()
{
    alignas(KXStringBuffer) static unsigned char s_Empty[sizeof(KXStringBuffer) + sizeof(wchar_t)];
    m_pEmpty = (new (s_Empty) KXStringBuffer{this, 0, 1, KXStringBuffer::kStatic})->GetCharacters();
    SetLocale(false);
}

bool KXStringGlobals::GetCachesBuffers()
{
    return !KX_ADDRESS_SANITIZER;
}

void KXStringGlobals::SetLocale(bool setLocale)
{
    if (setLocale)
        std::setlocale(LC_ALL, "");

    // The wide functions, because in a UTF-8 locale the narrow ones know no accented letters.
    for (wchar_t c = 0; GetInTables(c); c++)
    {
        m_aryLowerCase[c] = static_cast<wchar_t>(std::towlower(c));
        m_aryClasses[c] = Classify(c, ~0u);
    }
    m_aryClasses[kNoBreakSpace] |= kPrintable;
}

uint32_t KXStringGlobals::Classify(wchar_t c, uint32_t wanted)
{
    static constexpr struct
    {
        ECharacterClass bit;
        int (*test)(wint_t);
    } kTests[] = {{kDigit, iswdigit}, {kLetter, iswalpha},      {kSpace, iswspace},    {kUpper, iswupper},
                  {kLower, iswlower}, {kPunctuation, iswpunct}, {kPrintable, iswprint}};

    uint32_t classes = 0;
    for (const auto& [bit, test] : kTests)
    {
        if ((wanted & bit) && test(c))
            classes |= bit;
    }
    return classes;
}

bool KXStringGlobals::HasClass(wchar_t c, ECharacterClass wanted)
{
    return (GetInTables(c) ? Get().m_aryClasses[c] : Classify(c, wanted)) & wanted;
}

bool KXStringGlobals::IsDigit(wchar_t c)
{
    return GetInTables(c) && HasClass(c, kDigit);
}

wchar_t KXStringGlobals::ToLower(wchar_t c)
{
    return GetInTables(c) ? Get().m_aryLowerCase[c] : static_cast<wchar_t>(std::towlower(c));
}

wchar_t KXStringGlobals::ToUpper(wchar_t c)
{
    return static_cast<wchar_t>(std::towupper(c));
}

int KXStringGlobals::wchartodigit(wchar_t c)
{
    for (const wchar_t zero : kZeroDigits)
    {
        if (c < zero)
            break;
        if (c - zero <= 9)
            return c - zero;
    }
    return -1;
}

int KXStringGlobals::GetHexDigit(wchar_t c)
{
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return wchartodigit(c);
}

KXStringBuffer* KXStringGlobals::TakeFromCache(int capacity)
{
    const std::lock_guard lock(m_Lock);
    if (m_nCached == 0)
        return nullptr;

    KXStringBuffer** best = nullptr;
    for (KXStringBuffer*& slot : m_aryCache)
    {
        if (!slot || slot->m_nCapacity < capacity || (best && slot->m_nCapacity >= (*best)->m_nCapacity))
            continue;
        best = &slot;
        if (slot->m_nCapacity - capacity < kGoodEnoughSlack)
            break;
    }
    if (!best)
        return nullptr;
    m_nCached--;
    return std::exchange(*best, nullptr);
}

bool KXStringGlobals::PutInCache(KXStringBuffer* buffer)
{
    const std::lock_guard lock(m_Lock);
    if (m_bCacheClosed || m_nCached == kCacheSlots)
        return false;
    *std::find(std::begin(m_aryCache), std::end(m_aryCache), nullptr) = buffer;
    m_nCached++;
    return true;
}

void KXStringGlobals::CloseCache()
{
    const std::lock_guard lock(m_Lock);
    for (KXStringBuffer*& slot : m_aryCache)
        operator delete(std::exchange(slot, nullptr));
    m_nCached = 0;
    m_bCacheClosed = true;
}

KXStringBuffer* KXStringGlobals::Construct(int length, bool useCache)
{
    if (length < 0 || length == INT_MAX)
        throw std::bad_alloc();

    int capacity = length + 1;
    void* storage = nullptr;
    if (KXStringBuffer* cached = useCache && GetIsCacheable(capacity) ? TakeFromCache(capacity) : nullptr)
    {
        capacity = cached->m_nCapacity;
        storage = cached;
    }
    else
    {
        storage = operator new(sizeof(KXStringBuffer) + capacity * sizeof(wchar_t));
    }
    return new (storage) KXStringBuffer{this, length, capacity, 1};
}

void KXStringGlobals::Delete(KXStringBuffer* buffer)
{
    if (buffer && !(GetIsCacheable(buffer->m_nCapacity) && PutInCache(buffer)))
        operator delete(buffer);
}

wchar_t* KXStringGlobals::NewKXStringBuffer(const wchar_t* text, int textLength, int newLength, bool allowEmpty,
                                            bool lengthIsExact, bool useCache)
{
    if (!text)
        return NewKXStringBuffer(L"", 0, newLength, allowEmpty, lengthIsExact, useCache);

    int measured = textLength;
    if (textLength < 0)
        measured = KXString::GetLength(text);
    else if (!lengthIsExact)
        measured = static_cast<int>(wcsnlen(text, textLength));

    const int room = newLength < 0 ? measured : newLength;
    if (room == 0 && !allowEmpty)
        return m_pEmpty;

    KXStringBuffer* buffer = Construct(room, useCache);
    buffer->m_nLength = std::min(measured, room);
    *std::copy_n(text, buffer->m_nLength, buffer->GetCharacters()) = L'\0';
    return buffer->GetCharacters();
}

wchar_t* KXStringGlobals::NewKXStringBuffer(const char* text)
{
    const std::string_view bytes = text ? text : "";
    wchar_t* characters = NewKXStringBuffer(static_cast<int>(bytes.size()));
    std::copy_n(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), characters);
    return characters;
}

wchar_t* KXStringGlobals::NewKXStringBuffer(int length)
{
    if (length == 0)
        return m_pEmpty;
    wchar_t* characters = Construct(length, /*useCache=*/true)->GetCharacters();
    std::fill_n(characters, length + 1, L'\0');
    return characters;
}

wchar_t* KXStringGlobals::NewKXStringBuffer()
{
    return NewKXStringBuffer(L"", 0, 0, /*allowEmpty=*/true, /*lengthIsExact=*/true, /*useCache=*/true);
}
