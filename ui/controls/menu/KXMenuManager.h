#pragma once

#include "core/services/Colors.h"
#include "core/threads/KXCmdTarget.h"
#include "ui/controls/menu/KXMenu.h"

class IKXFont;
class IKXImage;
class KXMsg;

enum SELECTION_STATES
{
    SELECTION_HOVER,
    // Opens the item's sub-menu, or chooses an item that has none.
    SELECTION_OPEN,
    // The same, but chooses a choosable sub-menu item, and moves into any other sub-menu.
    SELECTION_CHOOSE,
};

class IKXMenuCallback
{
public:
    // Called once for each menu, as it is first shown, to add items to `info->m_pMenu`. The record describes the item
    // that opens that menu. The menu cannot be cancelled from here.
    virtual void FillMenu(KXMenuInfoEx* info) = 0;
    // An item with MENU_ITEM_STAY_OPEN was chosen.
    virtual void OnMenuItemSelected(KXMenuItem* item) = 0;

protected:
    ~IKXMenuCallback() = default;
};

struct KXMenuAppearance
{
    IKXFont* font = nullptr;

    uint32_t textColor = 0;
    uint32_t backColor = 0;
    uint32_t selectedBackColor = 0;
    uint32_t selectedTextColor = 0;
    uint32_t disabledTextColor = 0;
    uint32_t frameColor = 0;
    uint32_t lineColor = 0;

    bool separatorLines = true;
    bool subMenuArrows = true;
    bool scrollArrows = true;
    bool textChecks = false;

    // Each may be null. A mode is the frame of its image to draw.
    std::unique_ptr<IKXImage> backImage;
    std::unique_ptr<IKXImage> itemImage;
    std::unique_ptr<IKXImage> selectedItemImage;
    int itemMode = 0;
    int selectedItemMode = 0;

    int minimumRowHeight = 0;
    // Above and below the content of each row.
    int rowInset = 0;
};

// Runs one popup menu, on the main thread:
//
//     KXMenuManager manager;
//     manager.CreateMenu(this)->Add(kCopy, L"Copy");
//     const int id = manager.Track(anchor).m_nID;
//
// Menus, their items and their windows are deleted within the event that ends the menu, and any event may destroy the
// manager too. So every operation that moves the selection or the focus may be the last use of either.
class KXMenuManager : public KXCmdTarget
{
public:
    static constexpr int kNoGracePeriod = -1;

    KXMenuManager();
    ~KXMenuManager() override;

    // The root menu.
    IKXMenu* CreateMenu(KXWndPtr owner, IKXMenuCallback* callback = nullptr);
    // Shows the menu below the anchor until an item is chosen or it is cancelled. `aborted` tells that the manager was
    // destroyed meanwhile, or that the application is quitting. With `keepWhileHovered`, losing the focus does not
    // close the menu while the pointer is over it or its owner.
    KXMenuInfoEx Track(KXRect screenAnchor, bool* aborted = nullptr, bool keepWhileHovered = false);
    // Ends the menu without a result. `fromOutside` means for loss of the focus, which a click within the grace period
    // is forgiven.
    void Cancel(bool fromOutside);

    // No margins and no columns for checks and arrows.
    void SetCompact(bool compact) { m_bCompact = compact; }
    bool GetCompact() const { return m_bCompact; }
    void SetNoScrolling(bool noScrolling) { m_bNoScrolling = noScrolling; }
    bool GetNoScrolling() const { return m_bNoScrolling; }
    // For this long after the menu opens, a click on its owner does not close it.
    void SetGracePeriod(int ms) { m_nGracePeriodMs = ms; }

    // Appearance. The font is borrowed, images are copied, and each colour may be kDefaultColor.
    void LoadAppearanceFromSkinning();
    void SetFont(IKXFont* font);
    void SetMenuColors(uint32_t text, uint32_t background, uint32_t selectionBackground, uint32_t selectedText,
                       uint32_t disabledText, uint32_t frame, uint32_t lines, bool separatorLines, bool subMenuArrows,
                       bool scrollArrows, bool textChecks);
    void SetBackgroundImage(IKXImage* image);
    void SetItemImages(IKXImage* item, IKXImage* selectedItem, int itemMode, int selectedItemMode);
    const KXMenuAppearance& GetAppearance() const { return m_Appearance; }

    // Selection. Any item can be the selection, but only one whose flags allow it is ever highlighted or chosen.
    static bool GetMenuFlagsAllowSelect(int flags);
    KXMenuItem* GetSelectedItem() const { return m_pSelection; }
    // `ensureVisibleRows` more rows below the item are scrolled into view.
    void UpdateSelection(KXMenuItem* item, SELECTION_STATES state, bool startSubMenuTimer = false,
                         int ensureVisibleRows = 0);
    void MoveSelection(unsigned key);
    // Opens the item's sub-menu and selects the first item there.
    void EnterSubMenu(KXMenuItem* item);
    // Chooses the item.
    void Selection(KXMenuItem* item);
    // The selection and the items that lead to it.
    bool GetIsItemHighlighted(const KXMenuItem* item) const;
    bool IsMenuOrChildSelected(const KXMenu* menu) const;
    // Hides the menus that are off the path to the selection.
    void DestroyExtraMenus(KXMenu* keep);
    void OnTimer(int id) override;

    // The newest manager whose menu is open over that window; null when there is none.
    static KXMenuManager* GetTrackingOver(const KXWndPtr& window);

    // For its menus and their windows
    KXMenu* CreateMenuInternal(KXMenuItem* parentItem);
    void SortMenu(IKXMenu* menu, bool recursive);
    void FillMenu(KXMenuInfoEx& info);
    void DeleteMenus();
    bool GetLocked() const;
    bool GetIsFillingOrDeleting() const { return m_bFilling || m_bDeleting; }
    bool GetIsWindowPartOfMenu(const KXWndPtr& window) const;
    bool GetKeepWhileHovered() const { return m_bKeepWhileHovered; }
    IKXMenuCallback* GetCallback() const { return m_pCallback; }
    const KXWndPtr& GetOwner() const { return m_wndOwner; }
    // Higher for a newer manager.
    int GetSerial() const { return m_nSerial; }

private:
    enum ETimers
    {
        TIMER_HIDE_EXTRA_MENUS = 1,
        TIMER_OPEN_SUB_MENU = 2,
        TIMER_SCROLL = 3,
    };

    bool RunTrackingLoop(const KXDeleteProbe& probe);
    void WatchClicks(const KXMsg& message, const KXWndPtr& focusBefore);
    bool GetIsPressOutside(const KXMsg& message) const;
    bool GetIsGraceClick(const KXMsg& message) const;
    void End();
    void KillTimers();

    void ChangeSelection(KXMenuItem* item, bool startSubMenuTimer, int ensureVisibleRows);
    void ShowSubMenu(const KXMenuItem& item);
    unsigned MirrorKey(unsigned key) const;
    void SelectEdge(KXMenu& menu, bool last);
    void StepSelection(KXMenu& menu, int step);
    void MoveRight();
    void MoveBack();

    std::vector<std::unique_ptr<KXMenu>> m_aryMenus;
    KXMenuItem* m_pSelection = nullptr;
    KXMenuItem* m_pPendingSubMenuItem = nullptr;
    KXMenuItem* m_pScrollItem = nullptr;
    KXMenuInfoEx m_Result;
    IKXMenuCallback* m_pCallback = nullptr;
    KXWndPtr m_wndOwner;
    KXWndPtr m_wndPreviousFocus;
    KXMenuAppearance m_Appearance;

    bool m_bCompact = false;
    bool m_bNoScrolling = false;
    bool m_bKeepWhileHovered = false;
    int m_nGracePeriodMs = kNoGracePeriod;

    bool m_bEnded = false;
    bool m_bFilling = false;
    bool m_bDeleting = false;
    // False from a press within the grace period until its release.
    bool m_bCancelAllowed = true;
    // The event that Track is delivering; null outside Track.
    const KXMsg* m_pTrackedMessage = nullptr;
    // On the clock of the timers.
    int64_t m_nTrackStart = 0;
    int64_t m_nRightKeyGuardStart = 0;

    // The live managers form a list that starts at the UI globals' current one.
    KXMenuManager* m_pOlder;
    const int m_nSerial;
    ::KXDeleteProbeHost m_Lifetime;
};
