#pragma once

#include "core/text/KXStringBuffer.h"

#include <cstdint>
#include <mutex>

// This module's string manager, and the one place that knows the case and class of a character.
class KXStringGlobals final : public IKXStringManager
{
public:
    // Made on first use and never destroyed, so strings work in static constructors and destructors.
    static KXStringGlobals& Get();

    // Rebuilds the character tables, after taking the locale from the environment when asked. No other thread may use
    // this module's strings meanwhile.
    void SetLocale(bool setLocale);

    static wchar_t ToLower(wchar_t c);
    static wchar_t ToUpper(wchar_t c);
    static bool IsDigit(wchar_t c); // Never above U+00FF.
    static bool IsAlpha(wchar_t c) { return HasClass(c, kLetter); }
    static bool IsSpace(wchar_t c) { return HasClass(c, kSpace); }
    static bool IsUpper(wchar_t c) { return HasClass(c, kUpper); }
    static bool IsLower(wchar_t c) { return HasClass(c, kLower); }
    static bool IsPunct(wchar_t c) { return HasClass(c, kPunctuation); }
    static bool IsPrint(wchar_t c) { return HasClass(c, kPrintable); }

    // Read as a minus sign and as a hyphen.
    static constexpr wchar_t kFigureDash = 0x2012;

    // The value of a decimal digit of any script, or -1.
    static int wchartodigit(wchar_t c);
    // The same, with "a" to "f" in either case.
    static int GetHexDigit(wchar_t c);

    KXStringBuffer* Construct(int length, bool useCache) override;
    void Delete(KXStringBuffer* buffer) override;
    wchar_t* NewKXStringBuffer(const wchar_t* text, int textLength, int newLength, bool allowEmpty, bool lengthIsExact,
                               bool useCache) override;
    wchar_t* NewKXStringBuffer(const char* text) override;
    wchar_t* NewKXStringBuffer(int length) override;
    wchar_t* NewKXStringBuffer() override;
    wchar_t* GetEmptyKXStringData() const override { return m_pEmpty; }

    // False under AddressSanitizer, from which the cache would hide every use of a freed string.
    static bool GetCachesBuffers();
    // Frees the cached buffers and caches no more. It is called when the module is unloaded.
    void CloseCache();

private:
    enum ECharacterClass : uint32_t
    {
        kDigit = 1,
        kLetter = 2,
        kSpace = 4,
        kUpper = 8,
        kLower = 16,
        kPunctuation = 32,
        kPrintable = 64,
    };

    static constexpr int kCacheSlots = 16;
    static constexpr uint32_t kTableSize = 256;

    KXStringGlobals();

    static bool GetInTables(wchar_t c) { return static_cast<uint32_t>(c) < kTableSize; }
    static uint32_t Classify(wchar_t c, uint32_t wanted);
    static bool HasClass(wchar_t c, ECharacterClass wanted);
    KXStringBuffer* TakeFromCache(int capacity);
    bool PutInCache(KXStringBuffer* buffer);

    std::mutex m_Lock;
    wchar_t* m_pEmpty;
    KXStringBuffer* m_aryCache[kCacheSlots] = {};
    int m_nCached = 0;
    bool m_bCacheClosed = false;
    wchar_t m_aryLowerCase[kTableSize];
    uint32_t m_aryClasses[kTableSize];
};
