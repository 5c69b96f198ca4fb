#pragma once

#include "core/services/Geometry.h"
#include "core/services/NativeWindow.h"

#include <cstddef>

class KXWnd;

class IKXWndDeleteProbe
{
public:
    // Called by the window's destructor; must not throw.
    virtual void DeleteProbe_SetDeleted(KXWnd* window) = 0;

protected:
    ~IKXWndDeleteProbe() = default;
};

// Stands on the stack around a call that may destroy a window, and tells afterwards whether it did.
class KXWndDeleteProbe final : public IKXWndDeleteProbe
{
public:
    explicit KXWndDeleteProbe(KXWnd* window);
    ~KXWndDeleteProbe();
    KXWndDeleteProbe(const KXWndDeleteProbe&) = delete;
    KXWndDeleteProbe& operator=(const KXWndDeleteProbe&) = delete;

    // The object still exists and is still a window. When not, the caller returns without touching it.
    bool Survived() const;
    bool GetDeleted() const { return m_bDeleted; }

    void DeleteProbe_SetDeleted(KXWnd*) override { m_bDeleted = true; }

private:
    KXWnd* m_pWindow;
    bool m_bDeleted = false;
};

// A reference to a window that reads empty once the window object is deleted. It can also stand for a native window
// that no toolkit object owns, through a wrapper of its own. It may be made and dropped on any thread, at a
// time when the main thread cannot delete the window.
class KXWndPtr : public IKXWndDeleteProbe
{
public:
    KXWndPtr() = default;
    KXWndPtr(std::nullptr_t) {}
    KXWndPtr(KXWnd* window) { Assign(window); }
    KXWndPtr(NSWindow* native, bool flag = false) { Assign(native, flag); }
    KXWndPtr(const KXWndPtr& other) { Assign(other); }
    virtual ~KXWndPtr() { Delete(); }

    KXWndPtr& operator=(const KXWndPtr& other)
    {
        Assign(other);
        return *this;
    }

    void Assign(KXWnd* window);
    // The flag goes to the window registry's lookup.
    void Assign(NSWindow* native, bool flag);
    void Assign(const KXWndPtr& other);
    // Empties the reference; an observed window lives on.
    void Delete();

    bool IsValid() const { return m_pWindow != nullptr; }
    bool IsWindow() const;
    // Null for a windowless control.
    NSWindow* GetHwnd() const;

    KXWnd* Get() const { return m_pWindow; }
    KXWnd* operator->() const { return m_pWindow; }
    explicit operator bool() const { return IsValid(); }

    // The same window object, the same foreign native window, or both empty.
    bool operator==(const KXWndPtr& other) const;

    void DeleteProbe_SetDeleted(KXWnd*) override { m_pWindow = nullptr; }

private:
    void Wrap(NSWindow* native);

    KXWnd* m_pWindow = nullptr;
    bool m_bOwnsWrapper = false;
};

// A reference whose window is known to be a T. T has to be complete only where the window is assigned or used.
template <class T>
class KXTypedWndPtr : public KXWndPtr
{
public:
    KXTypedWndPtr() = default;
    KXTypedWndPtr(T* window) : KXWndPtr(static_cast<KXWnd*>(window)) {}

    T* Get() const { return static_cast<T*>(KXWndPtr::Get()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
};

// A reference that destroys and deletes its window, unless something else has deleted it first.
template <class T>
class KXOwnedWndPtr : public KXTypedWndPtr<T>
{
public:
    KXOwnedWndPtr() = default;
    explicit KXOwnedWndPtr(T* window) : KXTypedWndPtr<T>(window) {}
    ~KXOwnedWndPtr() override { Reset(); }
    KXOwnedWndPtr(const KXOwnedWndPtr&) = delete;
    KXOwnedWndPtr& operator=(const KXOwnedWndPtr&) = delete;

    void Reset(T* window = nullptr)
    {
        if (window == this->Get())
            return;
        const KXTypedWndPtr<T> previous = *this;
        this->Assign(static_cast<KXWnd*>(window));
        if (previous)
            previous->DestroyWindow();
        delete previous.Get();
    }
};

// A window's rectangle in screen coordinates; empty without a window.
struct KXWindowRect : KXRect
{
    explicit KXWindowRect(const KXWndPtr& window);
};

// A window's client rectangle; empty without a window.
struct KXClientRect : KXRect
{
    explicit KXClientRect(const KXWndPtr& window);
};

// The pointer's position in a window's client coordinates or, without a window, on the screen.
struct KXMousePoint : KXPoint
{
    explicit KXMousePoint(const KXWndPtr& window = {});
};
