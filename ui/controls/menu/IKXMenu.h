#pragma once

#include "core/services/Geometry.h"

class IKXMenuChildWindow;

enum MENU_ITEM_FLAGS : int
{
    MENU_ITEM_DISABLED = 0x1,
    MENU_ITEM_CHECKED = 0x8,
    MENU_ITEM_SEPARATOR = 0x800,
    // The invisible last item that stands for both scroll arrows. Its id is the distance to scroll.
    MENU_ITEM_SCROLL = 0x10000,
    // Has a sub-menu, and can itself be chosen by a double click or Return.
    MENU_ITEM_CHOOSABLE_SUB_MENU = 0x20000,
    MENU_ITEM_CHILD_WINDOW = 0x80000,
    // Choosing it tells the callback and leaves the menu open.
    MENU_ITEM_STAY_OPEN = 0x100000,
    MENU_ITEM_CHILD_NOT_OWNED = 0x200000,
    MENU_ITEM_HEADER = 0x400000,
    MENU_ITEM_MULTI_LINE = 0x800000,
};

// The id of items that are no command, and of the result when nothing was chosen.
constexpr int kNoMenuId = -1;

// Builds one level of a menu. The manager owns it, and deletes it when the menu ends.
//
// What follows a tab in a text is drawn in a column of its own. A single "&" is not drawn unless a space follows it.
// `data` and `rightText` are the caller's: they come back in the result and are never drawn.
class IKXMenu
{
public:
    virtual void Add(int id, const wchar_t* text, int flags = 0, long long data = 0,
                     const wchar_t* rightText = nullptr) = 0;
    // Adds "Sub/Sub/Item", making the sub-menus that are missing. Does nothing when the item is there already.
    virtual void AddPath(int id, const wchar_t* path, int flags = 0, long long data = 0,
                         const wchar_t* rightText = nullptr, bool choosableSubMenus = false) = 0;
    // Separators that would be doubled, first or last are dropped.
    virtual void AddSeparator() = 0;
    virtual void AddHeader(const wchar_t* text) = 0;
    virtual IKXMenu* AddSubMenu(const wchar_t* text, int id = kNoMenuId, bool choosable = false, long long data = 0,
                                const wchar_t* rightText = nullptr) = 0;
    virtual void Sort(bool recursive) = 0;
    // Below 1 for no limit.
    virtual int GetMaxMenuPixelHeight() const = 0;
    virtual void SetMaxMenuPixelHeight(int height) = 0;
    virtual bool IsPtOnMenu(tagPOINT screenPoint) const = 0;
    // A child that is not owned has to outlive the menu.
    virtual void AddChildWindow(IKXMenuChildWindow* child, bool owned) = 0;
    // The position is clamped.
    virtual void InsertAt(int position, int id, const wchar_t* text, int flags = 0, long long data = 0,
                          const wchar_t* rightText = nullptr, const wchar_t* tooltip = nullptr) = 0;
    // Keeps the menu open while the focus is inside its owner.
    virtual void SetNoDestroyIfParentFocused() = 0;

protected:
    ~IKXMenu() = default;
};
