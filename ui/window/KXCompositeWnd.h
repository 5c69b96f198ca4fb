#pragma once

#include "ui/window/KXLayoutWnd.h"

class KXButton;
class KXCheckbox;
class KXComboBox;
class KXEditCtrl;
class KXFilename;
class KXFilenameWnd;
class KXRadio;
class KXRadioArray;
class KXStatic;
enum class EKXFilenameWndStyles : int;

// Flags of AttachLabel and _L: one placement, one look, and options.
enum LABEL_FLAGS : int
{
    LABEL_LEFT = 0,           // as wide as the other labels of the present group
    LABEL_LEFT_NEW_GROUP = 1, // starts a group
    LABEL_ABOVE = 2,
    LABEL_LEFT_OWN_WIDTH = 3,
    LABEL_RIGHT = 4,
    LABEL_PLACEMENT_MASK = 0xF,

    LABEL_BOLD = 0x100,
    LABEL_BOLD_DIVIDER = 0x200,
    LABEL_SMALL = 0x300,
    LABEL_LOOK_MASK = 0xF00,

    LABEL_NOT_CENTERED = 0x10000,
};

struct KXControlAttachedLabelInfo
{
    KXWndPtr m_wndLabel;
    int m_nPlacement = LABEL_LEFT;
    int m_nUniformWidth = -1;
};

// A window that hosts windowless controls: it routes events to them, lends them capture and timers, moves the focus
// among them and draws them. Controls are composites too, so each level routes to the next.
class KXCompositeWnd : public KXLayoutWnd
{
public:
    KX_WINDOW_CLASS(KXCompositeWnd, KXLayoutWnd)

    struct CControl
    {
        KXWndPtr m_wndControl;
        int m_nTabOrder = 0;
        // The control's position count when the layout pass began; -1 outside a pass.
        int m_nPositionSnapshot = -1;
        bool m_bOwned = false;
    };

    void OnInitialize() override;
    void OnTerminate() override;

    // Factories. Each makes a control that this window owns, and is defined beside that control.
    KXTypedWndPtr<KXButton> AddButton(const KXString& text);
    // Not a tab stop.
    KXTypedWndPtr<KXButton> AddCustomButton(const KXString& text, const KXString& skinWindow, const KXString& skinName);
    KXTypedWndPtr<KXCheckbox> AddCheckbox(const KXString& text, int check);
    KXTypedWndPtr<KXRadio> AddRadio(KXRadioArray* group, const KXString& text, int check);
    KXTypedWndPtr<KXStatic> AddStaticAdvanced(const KXString& text, bool centered, bool framed, bool divider);
    KXTypedWndPtr<KXStatic> AddStatic(const KXString& text);
    KXTypedWndPtr<KXStatic> AddStaticBold(const KXString& text, bool divider);
    KXTypedWndPtr<KXStatic> AddStaticSmall(const KXString& text);
    KXTypedWndPtr<KXStatic> AddDivider();
    KXTypedWndPtr<KXEditCtrl> AddEdit(const KXString& text);
    KXTypedWndPtr<KXComboBox> AddCombobox(bool listOnly);
    KXTypedWndPtr<KXFilenameWnd> AddFilenameWnd(const KXFilename& filename, EKXFilenameWndStyles style,
                                                const KXString& filter);

    // The control list, bottom of the z-order first. Adding does not set the control's parent; its Create does.
    template <class T>
    T* AddControl(T* control, bool owned)
    {
        AddControlGeneric(static_cast<KXWnd*>(control), owned);
        return control;
    }
    bool AddControlGeneric(const KXWndPtr& control, bool owned) override;
    int GetControlCount() const { return static_cast<int>(m_aryControls.size()); }
    KXWndPtr GetControlByIndex(int index) const;
    int GetControlIndexByPointer(const KXWndPtr& control) const;
    // The control's labels, timers and capture go with it. `destroy` deletes it when it is owned.
    bool RemoveControlByIndex(int index, bool destroy);
    bool RemoveControlByPointer(const KXWndPtr& control, bool destroy);
    // Also empties the reference.
    bool RemoveControl(KXWndPtr& control, bool destroy);
    void RemoveAllControls();
    bool MoveControlToNewParent(KXWndPtr control, KXWnd* newParent) override;
    static void UpdateHostRecursive(const KXWndPtr& window);
    bool IsWindowChild(const KXWndPtr& other) const override;
    // The topmost control under the point, or null.
    KXControlWnd* GetControl(KXPoint point, EInteractiveModes mode, bool useCapture, bool recursive);

    // Labels are placed, enabled and removed together with their control.
    bool AttachLabel(const KXWndPtr& control, const KXWndPtr& label, int flags);
    bool AttachLabel(const KXWndPtr& control, const KXString& text, int flags);
    template <class T>
    KXTypedWndPtr<T> _L(const KXTypedWndPtr<T>& control, const KXString& text, int flags)
    {
        AttachLabel(control, text, flags);
        return control;
    }
    void EnableControl(const KXWndPtr& control, bool enable);
    void UpdateLabelsForUniform();
    void LayoutAttachedControls(const KXWndPtr& control, CLayoutHelper& layout) override;
    int GetIdealControlHeight(const KXWndPtr& control, int width) override;
    int GetIdealControlWidth(const KXWndPtr& control) override;

    // Layout and drawing
    void HideControlsNotUsedInLayout(bool hide = true) { m_bHideUnplacedControls = hide; }
    bool GetNeedsLayout() const override;
    void OnBeforeLayout() override;
    void OnLayout(CLayoutHelper& layout) override;
    void OnAfterLayout() override;
    void UpdateDrawState(KXPoint mouse) override;
    // Draws the visible controls, each clipped to its rectangle.
    virtual void DrawSkinItems(CGDIBuffer* buffer, KXRect rect, KXPoint mouse);

    // Capture and timers lent to controls
    KXControlWnd* GetControlCapture() const override;
    void SetControlCapture(KXControlWnd* control) override;
    void SetControlTimer(KXControlWnd* control, unsigned id, unsigned ms) override;
    bool KillControlTimer(KXControlWnd* control, unsigned id) override;
    void KillControlTimers(KXWnd* control) override;
    void MoveControlTimers(KXControlWnd* control, const KXWndPtr& newParent) override;
    void OnTimer(unsigned id) override;

    // Routing. Any of these may destroy this window.
    void OnMouseMoveInternal(KXPoint point) override;
    void OnLButtonDown(KXPoint point) override;
    void OnLButtonUp(KXPoint point) override;
    void OnMButtonDown(KXPoint point) override;
    void OnMButtonUp(KXPoint point) override;
    void OnRButtonDown(KXPoint point) override;
    void OnRButtonUp(KXPoint point) override;
    void OnXButtonDown(KXPoint point, int button) override;
    void OnXButtonUp(KXPoint point, int button) override;
    void OnStartClickSequence(KXPoint point, EMouseButtons button) override;
    void OnMouseWheel(short delta, KXPoint point) override;
    void OnMouseHWheel(short delta, KXPoint point) override;
    virtual void OnMouseWheelEx(short delta, KXPoint point, short /*extra*/) { OnMouseWheel(delta, point); }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;
    bool OnContextMenu(const KXWndPtr& window, KXPoint screenPoint) override;
    int OnGetCursor(KXPoint point) override;

    // Tab order
    void SetTabNavigation(bool enable) { m_bTabNavigation = enable; }
    // True when it moved the focus.
    bool TabNavigate(int key, bool backwards);
    void GetTabOrder(std::vector<CControl>& controls) const;
    // Appends the stops of this window and, depth first, of its controls.
    void GetTabStops(std::vector<KXWndPtr>& stops) const;

protected:
    std::vector<CControl> m_aryControls;

private:
    struct CControlTimer
    {
        KXWndPtr m_wndControl;
        unsigned m_nHostId;
        unsigned m_nControlId;
        unsigned m_nPeriodMs;
    };

    struct CAttachedLabel
    {
        KXWndPtr m_wndControl;
        KXControlAttachedLabelInfo m_info;
    };

    // The window as a composite; null when it is none.
    static KXCompositeWnd* AsComposite(const KXWndPtr& window);

    CControlTimer* FindControlTimer(const KXWnd* control, unsigned id);
    void DropControlTimer(unsigned hostId);

    // These two answer whether this window may still be used.
    template <class Forward>
    bool RouteToControl(KXPoint point, EInteractiveModes mode, Forward forward);
    bool RouteButton(KXPoint point, void (KXWndEvents::*handler)(KXPoint));
    void RouteKey(void (KXWndEvents::*handler)(unsigned, unsigned, unsigned), unsigned key, unsigned repeat,
                  unsigned flags);
    KXWnd* GetFocusedControl() const;

    std::vector<KXControlAttachedLabelInfo> GetAttachedLabels(const KXWndPtr& control) const;
    std::vector<KXControlAttachedLabelInfo> GetMeasuredLabels(const KXWndPtr& control);
    int GetLabelRoom(const KXControlAttachedLabelInfo& label);
    void RemoveAttachedLabels(const KXWndPtr& control);

    KXWndPtr m_wndCapture;
    bool m_bTabNavigation = true;
    bool m_bHideUnplacedControls = false;
    std::vector<CAttachedLabel> m_aryAttachedLabels;
    std::vector<CControlTimer> m_aryControlTimers;
};
