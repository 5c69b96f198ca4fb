#pragma once

#include <atomic>

class IKXStringManager;

// The header directly in front of a string's characters. Both are one allocation.
struct KXStringBuffer
{
    // Reference counts that are no counts: a manager's empty string, and a buffer handed out by GetBuffer.
    static constexpr int kStatic = 0x7ffffc17;
    static constexpr int kLocked = -1;

    IKXStringManager* m_pManager;
    int m_nLength;
    int m_nCapacity; // Includes the terminator.
    std::atomic<int> m_nReferences;

    wchar_t* GetCharacters() { return reinterpret_cast<wchar_t*>(this + 1); }
    static KXStringBuffer* FromCharacters(wchar_t* characters)
    {
        return reinterpret_cast<KXStringBuffer*>(characters) - 1;
    }
};

// Every module has its own manager, and a buffer always goes back to the one that made it.
class IKXStringManager
{
public:
    // A buffer with one owner and the given length. Neither characters nor terminator are written.
    virtual KXStringBuffer* Construct(int length, bool useCache) = 0;
    virtual void Delete(KXStringBuffer* buffer) = 0;

    // A copy of the text with room for newLength characters. Either length may be -1 for "that of the text".
    virtual wchar_t* NewKXStringBuffer(const wchar_t* text, int textLength, int newLength, bool allowEmpty,
                                       bool lengthIsExact, bool useCache) = 0;
    // Every byte becomes the character of its value.
    virtual wchar_t* NewKXStringBuffer(const char* text) = 0;
    // That many zero characters.
    virtual wchar_t* NewKXStringBuffer(int length) = 0;
    // An empty buffer that is not the shared one.
    virtual wchar_t* NewKXStringBuffer() = 0;
    virtual wchar_t* GetEmptyKXStringData() const = 0;

protected:
    ~IKXStringManager() = default;
};
