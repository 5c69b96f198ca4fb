/*
 * Sets up an edit field, lays out its parts, keeps its scrolling in range, measures its ideal
 * size, and tracks whether it still shows a text that the program gave it. OnLayout takes the
 * scrollbars, buttons and margins off the control rectangle, and what remains is the text
 * rectangle that scrolling and measuring work with. For a given text, one flag per shown character
 * tells whether it counts as typed. SetGivenText clears the flags, TrackTyping carries them over
 * each change, and saved states take them along.
 */
#include "ui/edit/KXEditCtrl.h"

#include "core/services/IKXSkinning.h"
#include "core/services/KXFontDescriptor.h"
#include "core/services/Services.h"
#include "ui/controls/KXButton.h"
#include "ui/edit/suggestion/KXEditSuggestion.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace
{
constexpr KXRect kDefaultIndent(4, 4, 4, 4);
constexpr int kSearchLeftMargin = 4;
constexpr int kMenuStripWidth = 16;
constexpr int kMenuStripGap = 2;
constexpr int kRightButtonGap = 4;
constexpr int kMultiLineInset = 4;
constexpr int kSingleLineInset = 1;
constexpr int kScrollbarInset = 2; // clear of the focus ring

constexpr int kMultiLineIdealLines = 4;
constexpr int kMeasuringRoom = 32;
constexpr int kMinimumEditFrameHeight = 8;
constexpr int kDefaultSearchPadding = 10;

// The scaled standard indent is used when there is no skinning, and is also handed to the skin as
// its default.
KXRect LoadIndent()
{
    const KXRect standard = KXUIGlobals::GetScaled(kDefaultIndent);
    IKXSkinning* skinning = GetKXSkinning();
    return skinning ? skinning->GetRect(L"Frame::Edit", L"Indent", standard) : standard;
}
} // namespace

KXTypedWndPtr<KXEditCtrl> KXCompositeWnd::AddEdit(const KXString& text)
{
    auto* edit = new KXEditCtrl;
    edit->Create(this);
    // An empty text is not given at all, so the new field does not count as showing a given one.
    if (!text.IsEmpty())
        edit->SetGivenText(text, EDIT_FIRE_NEVER);
    return AddControl(edit, /*owned=*/true);
}

KXEditCtrl::KXEditCtrl() : m_Scrollbars(GetKXSkinning(/*create=*/false)), m_rcIndent(LoadIndent())
{
    // Lets OnLayout drop a button simply by not placing it, as it does with the clear button of an
    // empty field.
    HideControlsNotUsedInLayout();
}

KXEditCtrl::~KXEditCtrl()
{
    m_pSuggestion.Delete();
}

void KXEditCtrl::OnInitialize()
{
    KXControlWnd::OnInitialize();
    SetTabStop(true);
    SetFont(GetDefaultFont(), /*redraw=*/false, /*owned=*/false);

    // All the buttons are made here, whatever the style; each layout decides which of them appear.
    m_pMenuButton = AddSearchButton(L"SearchMenuButton", L"Wizards, options and more", &KXEditCtrl::OnMenuClick);
    m_pClearButton = AddSearchButton(L"SearchClearButton", L"Clear search", &KXEditCtrl::OnClearClick);
    m_pGoButton = AddSearchButton(L"SearchGoButton", L"Execute search", &KXEditCtrl::OnGoClick);
    m_pDropButton = AddCustomButton({}, L"Frame", L"ComboBox");
    m_pDropButton->AddCallbackControlEvent(this, EVENT_CLICK, &KXEditCtrl::OnDropClick);
}

KXTypedWndPtr<KXButton> KXEditCtrl::AddSearchButton(const wchar_t* skinName, const wchar_t* tooltip,
                                                    void (KXEditCtrl::*onClick)())
{
    const KXTypedWndPtr<KXButton> button = AddCustomButton({}, L"PlayerBar", skinName);
    button->SetAllowStretchSkinItem(false);
    button->SetTooltip(TranslateString(tooltip));
    button->AddCallbackControlEvent(this, EVENT_CLICK, onClick);
    return button;
}

void KXEditCtrl::OnTerminate()
{
    // A notice still waiting for the changes to stop is dropped here, not delivered.
    KillTimer(EDIT_TIMER_CHANGES_STOP);
    m_bChangesStopPending = false;
    HideSuggestions();
    KXControlWnd::OnTerminate();
}

KXString KXEditCtrl::GetWindowText()
{
    // A given text comes back exactly as it was given, even where the field shows it differently,
    // such as a line break shown as a blank. Once typing has altered it, the shown text is
    // returned instead.
    return GetShowsGivenText() ? m_strGiven : GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY);
}

void KXEditCtrl::SetGivenText(const KXString& text, KXEditFireUpdateModes fire)
{
    // Giving the same text again does nothing and fires nothing, as long as nothing typed is left
    // in it.
    if (GetShowsGivenText() && text == m_strGiven)
        return;
    // Turned off until the end, so that a handler which asks for the text during SetText gets the
    // new one and not the former given text.
    m_bShowsGiven = false;
    m_Typing.reset();
    const KXWndDeleteProbe probe(this);
    // Makes a state saved during SetText record its characters as not typed.
    m_bGiving = true;
    SetText(text, fire, EDIT_DATA_DISPLAY);
    // A handler fired by SetText may delete the control, after which no member may be touched.
    if (probe.GetDeleted())
        return;
    m_bGiving = false;
    m_strGiven = text;
    // Later comparisons use what the field made of the text, which may differ from the text as
    // given.
    m_strShownGiven = GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY);
    m_bShowsGiven = true;
    m_strTracked = m_strShownGiven;
    // The flags must stay as many as the characters of m_strTracked, as TrackTyping indexes both
    // alike.
    m_aryTyped.assign(static_cast<size_t>(m_strTracked.GetLength()), false);
}

bool KXEditCtrl::GetShowsGivenText() const
{
    if (!m_bShowsGiven)
        return false;
    TrackTyping();
    // Equal text is not enough: a "b" typed over the "b" of "abc" looks the same but is flagged.
    // An "x" typed and deleted again takes its flag with it, and the text counts as given once
    // more.
    return m_strTracked == m_strShownGiven && std::ranges::none_of(m_aryTyped, std::identity());
}

// A change is found from what the texts begin and end with alike, which cannot tell apart two neighbours that look the
// same: a blank typed beside the blank that stands for a line break may be either. So every character that a change
// may have touched is taken to be typed where anything typed may lie in it, and a typed text marks every place that it
// may have gone to. The given text is thus lost sooner than need be, never kept for a typed one.
void KXEditCtrl::TrackTyping() const
{
    const KXString shown = GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY);
    // While typing is in progress even an equal text is examined, since a character may have
    // replaced one like it.
    if (shown == m_strTracked && !m_Typing)
        return;
    // While a text is typed, each look measures from what the field held before it.
    std::optional<int> typedOver;
    if (m_Typing)
    {
        m_strTracked = m_Typing->before;
        m_aryTyped = m_Typing->typed;
        typedOver = m_Typing->over;
    }
    const std::wstring_view before = m_strTracked.GetView();
    const std::wstring_view after = shown.GetView();
    const auto lengthBefore = static_cast<ptrdiff_t>(before.size());
    const auto lengthAfter = static_cast<ptrdiff_t>(after.size());
    const ptrdiff_t common = std::min(lengthBefore, lengthAfter);
    // Both counts run up to the shorter length and may overlap. From "aa" to "aaa" both are 2, so
    // the change may lie anywhere.
    ptrdiff_t prefix = 0;
    while (prefix < common && before[prefix] == after[prefix])
        ++prefix;
    ptrdiff_t suffix = 0;
    while (suffix < common && before[lengthBefore - 1 - suffix] == after[lengthAfter - 1 - suffix])
        ++suffix;

    // The changed span of the shown text runs from `start` to `end`; the rest is as it was, before it and behind it.
    ptrdiff_t start = 0;
    ptrdiff_t end = 0;
    bool typed = false;
    // What was typed, and any completion that it brought up, replaced as many characters at a place that the texts
    // agree on before and behind it.
    const ptrdiff_t kept = typedOver ? lengthBefore - *typedOver : -1;
    const ptrdiff_t inserted = lengthAfter - kept;
    // The last test asks whether some place exists where the kept characters fit both the prefix
    // and the suffix. For "abc" with "b" replaced to give "axyc", 2 are kept and 2 inserted, and
    // the span runs from 1 to 3.
    if (typedOver && kept >= 0 && inserted >= 0 && std::max<ptrdiff_t>(0, kept - suffix) <= std::min(prefix, kept))
    {
        // The span covers every possible place. An "a" typed into "aa" gives a span from 0 to 3,
        // so all three characters count as typed.
        start = std::max<ptrdiff_t>(0, kept - suffix);
        end = std::min(prefix, kept) + inserted;
        typed = true;
    }
    else
    {
        // Used for changes that were not typed, or that do not fit one replaced stretch. From
        // "aab" to "ab" the prefix is 1 and the suffix 2, limited to 2 together: the old "aa"
        // became the new "a", which is flagged if either old one was.
        const ptrdiff_t unchanged = std::min(prefix + suffix, common);
        start = unchanged - suffix;
        end = lengthAfter - (unchanged - prefix);
        const auto removedEnd = m_aryTyped.begin() + (lengthBefore - (unchanged - prefix));
        typed = typedOver.has_value() || std::any_of(m_aryTyped.begin() + start, removedEnd, std::identity());
    }
    const ptrdiff_t behind = lengthAfter - end;
    // The flags before and behind the span keep their values, and the span gets one common value.
    // The three parts add up to the length of the shown text.
    std::vector<bool> marks(m_aryTyped.begin(), m_aryTyped.begin() + start);
    marks.insert(marks.end(), end - start, typed);
    marks.insert(marks.end(), m_aryTyped.end() - behind, m_aryTyped.end());
    m_aryTyped = std::move(marks);
    m_strTracked = shown;
}

// Records the flags that belong to the text being saved. If typing has begun but the text is still
// the one from before, the flags from before are the right ones. Without a given text no record is
// made.
void KXEditCtrl::OnSavingState(KXEditCtrlState& state)
{
    // Emplacing just a size makes every flag false.
    if (m_bGiving)
        state.m_aryTyped.emplace(static_cast<size_t>(GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY).GetLength()));
    else if (!m_bShowsGiven)
        return;
    else if (m_Typing && GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY) == m_Typing->before)
        state.m_aryTyped = m_Typing->typed;
    else
    {
        TrackTyping();
        state.m_aryTyped = m_aryTyped;
    }
}

// A text that comes back without a record, or with one that does not fit it, is taken as typed.
void KXEditCtrl::OnRestoringState(const KXEditCtrlState& state)
{
    if (!m_bShowsGiven)
        return;
    m_Typing.reset();
    // The whole text was replaced, so tracking starts afresh from it instead of comparing it with
    // the former one.
    m_strTracked = GetText(/*selectedOnly=*/false, EDIT_DATA_DISPLAY);
    const auto length = static_cast<size_t>(m_strTracked.GetLength());
    if (state.m_aryTyped && state.m_aryTyped->size() == length)
        m_aryTyped = *state.m_aryTyped;
    else
        m_aryTyped.assign(length, true);
}

KXSuggestion* KXEditCtrl::CreateSuggestionObject()
{
    return new KXEditSuggestion(this);
}

void KXEditCtrl::SetFont(IKXFont* font, bool redraw, bool owned)
{
    // The sizes were measured with the former font.
    m_mapCharacterSizes.RemoveAll();
    KXControlWnd::SetFont(font, /*redraw=*/false, owned);
    // Has to follow the base call, as the bold font is derived from the font set there.
    m_fontBold.CreateFontIndirect(GetMainFontOrDefault(), kFontWeightBold, KXFont::kKeep);
    SetNeedsLayout();
    if (redraw)
        Layout();
}

void KXEditCtrl::EnableWindow(bool enable)
{
    KXControlWnd::EnableWindow(enable);
    Redraw();
}

bool KXEditCtrl::GetTabStop()
{
    // A read-only field is left out of the tab order unless it has a drop button to use.
    return KXControlWnd::GetTabStop() && (!GetIsReadOnly() || GetDropButtonEnabled());
}

void KXEditCtrl::OnTimer(unsigned id)
{
    switch (id)
    {
    case EDIT_TIMER_CHANGES_STOP:
        return ProcessQueuedOnChangesStop();
    case EDIT_TIMER_CARET_BLINK:
        ++m_nBlinkCounter;
        return Redraw(/*immediate=*/false, &m_rcCaret);
    case EDIT_TIMER_DEFERRED_FOCUS:
        // Without this the timer would fire again and keep pulling the focus back.
        KillTimer(id);
        return SetFocus();
    default:
        return KXControlWnd::OnTimer(id);
    }
}

void KXEditCtrl::OnLayout(CLayoutHelper& layout)
{
    KXControlWnd::OnLayout(layout);
    // Taken before anything else is cropped: GetIdealSize takes the difference between this and
    // m_rcText as the frame.
    m_rcControl = layout.GetRemainingRect();
    LayoutScrollbars(layout);

    if (GetDropButtonEnabled())
    {
        LayoutControl(m_pDropButton,
                      layout.LayoutRight(KXSkinningHelpers::GetComboboxButtonWidth(), CLayoutHelper::kAll,
                                         CLayoutHelper::kDefaultGap, /*center=*/false,
                                         /*consume=*/true, /*noClamp=*/true));
    }
    else if (m_nFrameStyle == EFrameStyles::Search)
    {
        layout.CropLeft(KXUIGlobals::GetScaled(kSearchLeftMargin));
    }
    layout.Crop(m_rcIndent.left, m_rcIndent.top, m_rcIndent.right, m_rcIndent.bottom);

    KXRect menuStrip;
    if (m_bShowMenuButton && m_pMenuButton)
    {
        // Only the strip is reserved here. The button is centred on the first line, whose place is
        // known after the drawer has laid out the text.
        menuStrip = layout.LayoutLeft(KXUIGlobals::GetScaled(kMenuStripWidth), CLayoutHelper::kAll,
                                      KXUIGlobals::GetScaled(kMenuStripGap));
    }
    LayoutGoOrClearButton(layout);
    layout.CropTopAndBottom(KXUIGlobals::GetScaled(m_bMultiLine ? kMultiLineInset : kSingleLineInset));

    m_rcText = layout.GetRemainingRect();
    m_Drawer.Layout(m_rcText);
    // The scroll range comes from the line rectangles, so the drawer's layout has to come first.
    UpdateScrollbars();
    if (menuStrip.Width() > 0)
        LayoutMenuButton(menuStrip);

    EnsureVisible(m_Selection.m_Caret);
    Redraw();
    UpdateAfterContextChanged();
}

void KXEditCtrl::LayoutGoOrClearButton(CLayoutHelper& layout)
{
    if (GetIsTextEmpty())
        return;
    // Go takes precedence over clear, so at most one of them is placed, and an empty text gets
    // neither.
    if (GetGoEnabled())
        LayoutControlRight(m_pGoButton, layout, KXUIGlobals::GetScaled(kRightButtonGap));
    else if (m_bShowClearButton && GetClearEnabled())
        LayoutControlRight(m_pClearButton, layout, KXUIGlobals::GetScaled(kRightButtonGap));
}

void KXEditCtrl::LayoutMenuButton(KXRect strip)
{
    // Unscrolled, so that the button stays put while the text scrolls.
    const KXRect firstLine = m_Drawer.GetLineRectangle(0, /*scrolled=*/false);
    strip.top = firstLine.top;
    strip.bottom = firstLine.bottom;
    LayoutControl(m_pMenuButton, strip.Centered(m_pMenuButton->GetIdealSize(nullptr)));
}

void KXEditCtrl::CreateScrollbars()
{
    // The callback is added only when the bars are newly made, as this runs at every layout and
    // update.
    if (m_Scrollbars.CreateScrollbars(this))
        m_Scrollbars.GetVertical()->AddCallbackControlEvent(this, EVENT_SCROLL, &KXEditCtrl::OnScrollbarChangeVertical);
}

// A multi-line text always leaves room for the bar, so that it does not wrap anew when the bar appears.
bool KXEditCtrl::LayoutScrollbars(CLayoutHelper& layout)
{
    CreateScrollbars();
    m_Scrollbars.GetHorizontal()->SetScrollbarMode(SCROLLBAR_NEVER);
    m_Scrollbars.GetVertical()->SetScrollbarMode(m_bMultiLine ? SCROLLBAR_ALWAYS : SCROLLBAR_NEVER);
    return m_Scrollbars.PositionScrollbars(layout, KXUIGlobals::GetScaled(kScrollbarInset));
}

int KXEditCtrl::GetScrollRange()
{
    const KXRect lastLine = m_Drawer.GetLineRectangle(m_Drawer.GetLineCount() - 1, /*scrolled=*/false);
    // Leaves room for one more line below the last: a text ending at 200 in a view of 150 with
    // lines of 15 scrolls by up to 65. A text ending at 100 gives -35, and so 0.
    return m_bMultiLine ? std::max(lastLine.bottom - m_rcText.Height() + GetMainFontHeight(), 0) : 0;
}

bool KXEditCtrl::UpdateScrollbars()
{
    if (!IsWindow())
        return true;
    CreateScrollbars();
    const int range = GetScrollRange();
    // The text may have become shorter since the position was set.
    m_nScrollY = std::clamp(m_nScrollY, 0, range);
    return m_Scrollbars.UpdateScrollbars(this, SCROLLBAR_NEVER, 0, 0, 0, 0,
                                         m_bMultiLine ? SCROLLBAR_AUTOMATIC : SCROLLBAR_NEVER, range, m_nScrollY,
                                         m_rcText.Height(), GetMainFontHeight(), /*pageSteps=*/false);
}

void KXEditCtrl::OnScrollbarChangeVertical()
{
    m_nScrollY = m_Scrollbars.GetVertical()->GetPosition();
    Redraw();
}

void KXEditCtrl::OnScrollY(int delta)
{
    // Added in 64 bits, so that a huge delta cannot overflow before it is clamped.
    m_nScrollY = static_cast<int>(std::clamp<int64_t>(int64_t{m_nScrollY} + delta, 0, GetScrollRange()));
    UpdateScrollbars();
    Redraw();
}

KXSize KXEditCtrl::GetIdealSize(KXWndIdealSizeInfo*)
{
    const IKXFont* font = GetMainFontOrDefault();
    const int lineHeight = GetMainFontHeight();
    const KXSize least(font ? m_nIdealWidth * font->GetAverageCharacterWidth() : 0,
                       lineHeight * (m_bMultiLine ? kMultiLineIdealLines : 1));

    // Until the control has a size, changes of the text lay nothing out.
    if (GetLayoutCount() == 0 && IsWindow())
    {
        // A trial layout as wide as the least text, with spare height for the margins, so that
        // there are line rectangles to measure.
        CLayoutHelper layout(KXRect(0, 0, least.cx, lineHeight + KXUIGlobals::GetScaled(kMeasuringRoom)));
        OnLayout(layout);
        // The trial layout may have scrolled to the caret in its narrow rectangle.
        m_nScrollX = m_nScrollY = 0;
    }

    const KXSize text = MeasureLaidOutText();
    const int frameHeight = std::max(m_rcControl.Height() - m_rcText.Height(), GetMinimumFrameHeight());
    // With a least width of 120, a text of 150, a control of 200 and a text rectangle of 170, the
    // width is 150 + 30 = 180.
    return {std::max(least.cx, text.cx) + m_rcControl.Width() - m_rcText.Width(),
            std::max(std::max(least.cy, text.cy) + frameHeight, GetButtonHeight())};
}

KXSize KXEditCtrl::MeasureLaidOutText() const
{
    // Measures from the top of the first piece's line to the bottom of the last one's, so the
    // pieces have to be in line order. Without pieces the size is zero, and the caller's least
    // size applies.
    const KXPointerArray<KXEditCtrlTextDrawPiece>& pieces = m_Drawer.GetDrawPieces();
    if (pieces.IsEmpty())
        return {};

    int right = 0;
    for (const KXEditCtrlTextDrawPiece* piece : pieces)
        right = std::max(right, piece->GetRight());
    return {right, m_Drawer.GetLineRectangle(pieces.GetLast()->m_nLine, /*scrolled=*/false).bottom -
                       m_Drawer.GetLineRectangle(pieces[0]->m_nLine, /*scrolled=*/false).top};
}

// A floor for the frame height found by layout, chosen by style: the skin's padding for a search
// field, the upper and lower margins for a combo box, and a scaled constant for the rest.
int KXEditCtrl::GetMinimumFrameHeight() const
{
    if (m_nFrameStyle == EFrameStyles::Search)
    {
        IKXSkinning* skinning = GetKXSkinning();
        return skinning ? skinning->GetValue(L"Playerbar::Search", L"PaddingY", kDefaultSearchPadding)
                        : kDefaultSearchPadding;
    }
    if (m_nFrameStyle == EFrameStyles::ComboBox)
    {
        const KXRect margins = KXSkinningHelpers::GetComboboxInternalMargins();
        return margins.top + margins.bottom;
    }
    return KXUIGlobals::GetScaled(kMinimumEditFrameHeight);
}
