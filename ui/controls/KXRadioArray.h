#pragma once

#include "ui/controls/KXRadio.h"

// A group of radio buttons, each with item data and perhaps an explanation below it. The window owns the controls; the
// group has to live as long as they take input.
class KXRadioArray
{
public:
    // Of an explanation under its button, and of a group under its heading. Not scaled.
    static constexpr int kIndent = 20;

    explicit KXRadioArray(KXCompositeWnd* parent) : m_pParent(parent) {}
    virtual ~KXRadioArray() = default;
    KXRadioArray(const KXRadioArray&) = delete;
    KXRadioArray& operator=(const KXRadioArray&) = delete;

    // For the buttons added from now on.
    void SetSeparatorLines(bool show) { m_bSeparatorLines = show; }
    KXTypedWndPtr<KXRadio> Add(const KXString& text, const KXString& itemData, const KXString& explanation = {});
    KXTypedWndPtr<KXRadio> Add(const KXString& text, int itemData, const KXString& explanation = {});
    // For the buttons added so far.
    void AddCallbackForChange(KXCallbackWnd* target, KXCallbackWnd::KXCallbackFunction function);

    int GetCount() const { return static_cast<int>(m_aryChoices.size()); }
    KXTypedWndPtr<KXRadio> GetRadioByIndex(int index) const;
    // Item data is compared without regard to case. -1 when there is none.
    int GetIndexByItemData(const KXString& data) const;
    int GetSelectedIndex() const;
    KXString GetSelectedItemData() const;
    int GetSelectedItemDataInt() const;

    // A choice that does not exist clears the selection and gives false.
    bool SelectByIndex(int index, bool fire);
    bool SelectByItemData(const KXString& data, bool fire);
    bool SelectByItemDataInt(int data);

    void LayoutTop(int index, CLayoutHelper& layout);
    void LayoutTopByItemDataInt(int data, CLayoutHelper& layout);
    void DisableExplanationsOfUnselectedChoices();

private:
    struct CChoice
    {
        KXTypedWndPtr<KXRadio> m_wndRadio;
        KXWndPtr m_wndExplanation;
        KXString m_strItemData;
    };

    KXCompositeWnd* m_pParent;
    std::vector<CChoice> m_aryChoices;
    bool m_bSeparatorLines = false;
};

// Indents a layout for the buttons of a group, and leaves a gap below them at the end of the scope.
class CLayoutHelperRadioIndent : private CLayoutHelperIndent
{
public:
    explicit CLayoutHelperRadioIndent(CLayoutHelper& layout) : CLayoutHelperIndent(layout, KXRadioArray::kIndent) {}
    ~CLayoutHelperRadioIndent() { m_layout.CropTop(kGapBelow); }

private:
    static constexpr int kGapBelow = 8;
};
