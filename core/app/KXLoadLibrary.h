#pragma once

// One dynamically loaded library. Its exports "Attach" and "Detach", when it has them, are called after loading and
// before unloading.
class KXLoadLibrary
{
public:
    static constexpr unsigned kLogFailure = 0x80000000;

    constexpr KXLoadLibrary() = default;
    explicit KXLoadLibrary(const wchar_t* path);
    ~KXLoadLibrary() { Unload(); }
    KXLoadLibrary(const KXLoadLibrary&) = delete;
    KXLoadLibrary& operator=(const KXLoadLibrary&) = delete;

    // Unloads what was loaded before. A failure is reported on standard output.
    bool Load(const wchar_t* path, bool = true, unsigned flags = 0);
    void Unload();
    bool GetIsLoaded() const { return m_hLibrary != nullptr; }

    // Null when nothing is loaded or there is no such export.
    void* GetProcAddress(const wchar_t* name) const;
    void* GetProcAddress(const char* name) const;

    template <class Function>
    Function* GetFunction(const char* name) const
    {
        return reinterpret_cast<Function*>(GetProcAddress(name));
    }

private:
    void* m_hLibrary = nullptr;
};
