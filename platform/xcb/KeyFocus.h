#pragma once

#include <atomic>
#include <vector>

namespace platform
{

class XWindow;

// Decides the key window. The server's input focus rests on a managed window whenever there is one, so its title bar
// stays lit while a child or a popup takes the keys.
class KeyFocus
{
public:
    static KeyFocus& Get();

    XWindow* GetKeyWindow() const;
    bool IsActive() const { return m_bActive; }

    void MakeKey(XWindow& window);
    void Activate();
    // The window is being hidden or closed: the keys go back to the one that had them before.
    // With `regain`, the window that is next takes the input focus even where the server has moved it elsewhere.
    void Withdraw(XWindow& window, bool regain = false);
    void Reset();

    // True when the click gave the window the keyboard.
    bool HandleClick(XWindow& window);
    // A menu is not left behind when the user drags its window away: it loses the keyboard, which closes it.
    void HandleUserMove(XWindow& window);
    void HandleAppearance(XWindow& window);
    void HandleServerFocusChange();

private:
    void Become(XWindow* key, bool active);
    XWindow* GetInputHolder() const;
    void TakeInputFocus();

    // The numbers of the windows that have been the key window, the latest last.
    std::vector<int> m_History;
    int m_nKeyNumber = 0;
    std::atomic<bool> m_bActive = false;
    // The input focus is to be taken as soon as the key window is on the screen.
    bool m_bWaitingForScreen = false;
};

} // namespace platform
