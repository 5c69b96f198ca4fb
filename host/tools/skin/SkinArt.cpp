/*
 * Paints the whole skin from code: a table gives each item its size, states, stretch margin and
 * paint function, and Render draws the states side by side into one image. Each painter gets a
 * canvas for a single frame and the state number, which it uses as an index into colour arrays.
 * The table's state count is therefore what keeps those indexes in range. Positions and lengths
 * are in unscaled units, and the canvas is given the scale. GetSkinArt and GetSmallIconArt hand
 * out the constant tables that the skin items refer to.
 */
#include "host/tools/skin/SkinArt.h"

#include "host/tools/skin/Palette.h"
#include "host/tools/skin/SkinCanvas.h"

#include <array>

namespace
{

using namespace palette;

// The states of most items. "Over" also shows the focus of a button, "pressed" that of an edit field.
enum
{
    // The order is that of the colour arrays and of the frames in an image, so a new state needs
    // an entry in each StateColors.
    kNormal,
    kOver,
    kPressed,
    kDisabled,
    kStateCount
};

using StateColors = std::array<uint32_t, kStateCount>;

// Indexed by state: a pressed button takes kAccentTint here and kAccentDark from kBorders.
constexpr StateColors kFaces = {kWhite, kAccentWash, kAccentTint, kDisabledBack};
constexpr StateColors kBorders = {kBorder, kAccent, kAccentDark, kLine};
constexpr StateColors kGlyphs = {kSecondaryText, kAccent, kAccentDark, kBorder};
constexpr StateColors kMarks = {kAccent, kAccent, kAccentDark, kBorder};

constexpr double kRadius = 4;
constexpr double kSmallRadius = 3;
constexpr double kGlyphStroke = 1.5;
constexpr int kFocusBorderWidth = 2;
constexpr int kLassoAlpha = 40;

// Points along (dx, dy), of which one is 0 and the other 1 or -1.
void DrawChevron(const SkinCanvas& canvas, int dx, int dy, uint32_t color, double reach = 3.5)
{
    // The tip lies half the reach ahead of the middle and the arms end half the reach behind it.
    // For (1, 0) and 3.5 the line runs from (-1.75, -3.5) through (1.75, 0) to (-1.75, 3.5), which
    // points right.
    const KXShapePoint tip = {dx * reach / 2, dy * reach / 2};
    canvas.Stroke({-tip.x - dy * reach, -tip.y - dx * reach}, tip, {-tip.x + dy * reach, -tip.y + dx * reach},
                  kGlyphStroke, color);
}

// The colour is a template argument so that each variant is a plain function that fits the table.
// The state is ignored: all frames look alike.
template <uint32_t Color>
void PaintPlain(const SkinCanvas& canvas, int)
{
    canvas.Fill(Color);
}

template <uint32_t Color>
void PaintRounded(const SkinCanvas& canvas, int)
{
    canvas.Fill(Color, kSmallRadius);
}

void PaintButton(const SkinCanvas& canvas, int state)
{
    // The border is twice as wide under the pointer, which also marks the focus.
    canvas.Box(kFaces[state], kBorders[state], kRadius, state == kOver ? kFocusBorderWidth : 1);
}

// Editable combo boxes have text on it, so it stays white under the pointer.
void PaintComboBack(const SkinCanvas& canvas, int state)
{
    constexpr StateColors kBacks = {kWhite, kWhite, kAccentWash, kDisabledBack};
    canvas.Box(kBacks[state], kBorders[state], kRadius, state == kOver ? kFocusBorderWidth : 1);
}

void PaintComboArrow(const SkinCanvas& canvas, int state)
{
    // Left of the middle, to stay clear of the frame that the button lies on.
    canvas.Stroke({-5.5, -1.75}, {-2, 1.75}, {1.5, -1.75}, kGlyphStroke, kGlyphs[state]);
}

void PaintField(const SkinCanvas& canvas, int state)
{
    // Here the accent border belongs to the pressed state, which stands for the focus; the pointer
    // alone only darkens the border.
    constexpr StateColors kFieldBorders = {kBorder, kStrongBorder, kAccent, kLine};
    canvas.Box(state == kDisabled ? kDisabledBack : kWhite, kFieldBorders[state], kRadius,
               state == kPressed ? kFocusBorderWidth : 1);
}

void DrawToggle(const SkinCanvas& canvas, int state, bool checked, double radius)
{
    // A ring stands clear of the box, so that it shows around a filled one too.
    if (state == kOver)
        canvas.Box(kWhite, kAccentDark, radius + 1);
    // The larger inset leaves some of the ring's white between ring and box.
    const SkinCanvas box = state == kOver ? canvas.Inset(2, 2) : canvas.Inset(1, 1);
    // A checked box is filled without a border, and the caller then draws the white mark on top. A
    // clear one gets a stronger border than a button in the normal state, because nothing else
    // makes it visible on white.
    if (checked)
        box.Fill(kMarks[state], radius);
    else
        box.Box(kFaces[state], state == kNormal ? kStrongBorder : kBorders[state], radius);
}

// Check boxes and radio buttons have each state twice: clear, then checked.
void PaintCheckBox(const SkinCanvas& canvas, int index)
{
    // Index 5 is the checked form of state 2, kPressed. Four states make eight frames, which is
    // why the table says 2 * kStateCount.
    const bool checked = index % 2 != 0;
    DrawToggle(canvas, index / 2, checked, kSmallRadius);
    if (checked)
        canvas.Stroke({-3.5, 0.25}, {-1, 2.75}, {3.5, -2.5}, 1.75, kWhite);
}

void PaintRadioButton(const SkinCanvas& canvas, int index)
{
    const bool checked = index % 2 != 0;
    DrawToggle(canvas, index / 2, checked, SkinCanvas::kRound);
    // The dot goes on after DrawToggle, which would otherwise cover it.
    if (checked)
        canvas.Inset(5, 5).Fill(kWhite, SkinCanvas::kRound);
}

void PaintSmallIcon(const SkinCanvas& canvas, int index)
{
    // Index 0 and 1 are the normal check box, clear and checked. PaintCheckBox would take 2 for
    // the clear box under the pointer, so that icon is drawn here: a filled box with a flat bar.
    constexpr int kGrayedCheck = 2;
    if (index != kGrayedCheck)
        return PaintCheckBox(canvas, index);
    DrawToggle(canvas, kNormal, /*checked=*/true, kSmallRadius);
    canvas.Inset(4, 7).Fill(kWhite, SkinCanvas::kRound);
}

void PaintScrollHandle(const SkinCanvas& canvas, int state)
{
    // A disabled handle has the colour of the scrollbar background and so disappears into it.
    constexpr StateColors kHandles = {kBorder, kStrongBorder, kSecondaryText, kDialog};
    // The inset of 4 and the radius of 3 add up to kHandleRim, 7, so the round corners lie within
    // the margin that is not stretched.
    canvas.Inset(4, 4).Fill(kHandles[state], kSmallRadius);
}

void PaintScrollButton(const SkinCanvas& canvas, int state)
{
    // Normal and disabled buttons blend into the background, which leaves only their glyph
    // visible.
    constexpr StateColors kButtons = {kDialog, kHover, kLine, kDialog};
    canvas.Fill(kButtons[state]);
}

// The direction is fixed per table entry, (0, -1) being up and (1, 0) right.
template <int Dx, int Dy>
void PaintScrollGlyph(const SkinCanvas& canvas, int state)
{
    constexpr StateColors kArrows = {kStrongBorder, kText, kText, kLine};
    DrawChevron(canvas, Dx, Dy, kArrows[state], 3);
}

void PaintMenuBack(const SkinCanvas& canvas, int)
{
    canvas.Box(kWhite, kBorder);
}

void PaintMenuItem(const SkinCanvas& canvas, int highlighted)
{
    // An item without the highlight paints nothing.
    if (highlighted)
        canvas.Fill(kAccent, kRadius);
}

// Selected with the focus, selected without it, hot, plain, and in a disabled control.
void PaintSelection(const SkinCanvas& canvas, int state)
{
    // kDefaultColor marks the plain row, which is left unpainted. The five entries match the five
    // states given for the List and Tree selections.
    constexpr uint32_t kFills[] = {kAccentTint, kHover, kAccentWash, kDefaultColor, kDisabledBack};
    if (kFills[state] != kDefaultColor)
        canvas.Fill(kFills[state]);
}

void PaintHeader(const SkinCanvas& canvas, int state)
{
    // The table gives the header three states, so kDisabled does not occur. The normal one takes
    // kStripe, since kFaces would make it white.
    canvas.Fill(state == kNormal ? kStripe : kFaces[state]);
    // The inset keeps the line between columns clear of the top and bottom edges; the rule below
    // runs the full width.
    canvas.Inset(0, 4).RuleRight(kLine);
    canvas.RuleBottom(kLine);
}

void PaintSortArrow(const SkinCanvas& canvas, int descending)
{
    // Frame 0 points up and frame 1 down.
    DrawChevron(canvas, 0, descending ? 1 : -1, kSecondaryText, 3);
}

void PaintExpandButton(const SkinCanvas& canvas, int expanded)
{
    // Points right while collapsed and down when expanded.
    DrawChevron(canvas, expanded ? 0 : 1, expanded ? 1 : 0, kSecondaryText);
}

void PaintLasso(const SkinCanvas& canvas, int)
{
    // The fill is mostly transparent, so the rows beneath remain readable; the outline is drawn
    // after it.
    canvas.Fill(kAccent, 0, kLassoAlpha);
    canvas.Outline(kAccent);
}

void PaintToolbar(const SkinCanvas& canvas, int)
{
    canvas.Box(kDialog, kLine);
}

void PaintSearchGlass(const SkinCanvas& canvas, int state)
{
    canvas.Inset(3, 3).Outline(kGlyphs[state], SkinCanvas::kRound);
    // The handle starts where the ring ends: (3.5, 3.5) is about 5 from the middle, the radius
    // left by an inset of 3 in a 16 unit tile.
    canvas.Stroke({3.5, 3.5}, {6.5, 6.5}, kGlyphStroke, kGlyphs[state]);
}

void PaintSearchClear(const SkinCanvas& canvas, int state)
{
    canvas.Stroke({-3, -3}, {3, 3}, kGlyphStroke, kGlyphs[state]);
    canvas.Stroke({-3, 3}, {3, -3}, kGlyphStroke, kGlyphs[state]);
}

void PaintSearchGo(const SkinCanvas& canvas, int state)
{
    canvas.Stroke({-4.5, 0}, {4, 0}, kGlyphStroke, kGlyphs[state]);
    // The shaft stops at 4, just short of the tip at 4.5, so that its end does not stick out.
    canvas.Stroke({1, -3.5}, {4.5, 0}, {1, 3.5}, kGlyphStroke, kGlyphs[state]);
}

constexpr KXSize kTile(16, 16);
constexpr KXSize kBar(14, 14);
// One more than kRadius, so that stretching leaves the rounded corners alone.
constexpr int kRim = 5;
constexpr int kHandleRim = 7;
// Not a length but a marker: such art is centred at its own size instead of being stretched.
constexpr int kGlyph = SkinArt::kGlyph;
constexpr bool kSolid = true;
constexpr bool kShaped = false;

// Section and name are what KXSkinning::GetItem looks for, and the first match wins. The state
// count must not exceed what the painter can index, such as 5 for PaintSelection or kStateCount
// for one that reads a StateColors.
constexpr SkinArt kArt[] = {
    {L"Frame", L"DialogBack", kTile, 1, 0, kSolid, PaintPlain<kDialog>},
    {L"Frame", L"Button", kTile, kStateCount, kRim, kShaped, PaintButton},
    {L"Frame", L"CheckBox", kTile, 2 * kStateCount, kGlyph, kShaped, PaintCheckBox},
    {L"Frame", L"RadioButton", kTile, 2 * kStateCount, kGlyph, kShaped, PaintRadioButton},
    {L"Frame", L"ComboBox", kTile, kStateCount, kGlyph, kShaped, PaintComboArrow},
    {L"Frame::ComboBox", L"Background", kTile, kStateCount, kRim, kShaped, PaintComboBack},
    {L"Frame::Edit", L"Background", kTile, kStateCount, kRim, kShaped, PaintField},

    {L"Scrollbar", L"VerticalBackground", kBar, kStateCount, 0, kSolid, PaintPlain<kDialog>},
    {L"Scrollbar", L"HorizontalBackground", kBar, kStateCount, 0, kSolid, PaintPlain<kDialog>},
    {L"Scrollbar", L"VerticalHandle", kTile, kStateCount, kHandleRim, kShaped, PaintScrollHandle},
    {L"Scrollbar", L"HorizontalHandle", kTile, kStateCount, kHandleRim, kShaped, PaintScrollHandle},
    {L"Scrollbar", L"VerticalUpArrow", kBar, kStateCount, 0, kSolid, PaintScrollButton},
    {L"Scrollbar", L"VerticalDownArrow", kBar, kStateCount, 0, kSolid, PaintScrollButton},
    {L"Scrollbar", L"HorizontalLeftArrow", kBar, kStateCount, 0, kSolid, PaintScrollButton},
    {L"Scrollbar", L"HorizontalRightArrow", kBar, kStateCount, 0, kSolid, PaintScrollButton},
    {L"Scrollbar", L"VerticalUpArrowGlyph", kBar, kStateCount, kGlyph, kShaped, PaintScrollGlyph<0, -1>},
    {L"Scrollbar", L"VerticalDownArrowGlyph", kBar, kStateCount, kGlyph, kShaped, PaintScrollGlyph<0, 1>},
    {L"Scrollbar", L"HorizontalLeftArrowGlyph", kBar, kStateCount, kGlyph, kShaped, PaintScrollGlyph<-1, 0>},
    {L"Scrollbar", L"HorizontalRightArrowGlyph", kBar, kStateCount, kGlyph, kShaped, PaintScrollGlyph<1, 0>},
    {L"Scrollbar", L"Stump", kBar, 1, 0, kSolid, PaintPlain<kDialog>},

    {L"Menu", L"Back", kTile, 1, kRim, kSolid, PaintMenuBack},
    {L"Menu", L"Item", kTile, 2, kRim, kShaped, PaintMenuItem},

    {L"List", L"Selection", kTile, 5, 0, kShaped, PaintSelection},
    {L"List", L"HeaderBar", kTile, 3, kRim, kSolid, PaintHeader},
    {L"List", L"HeaderBarArrow", {10, 8}, 2, kGlyph, kShaped, PaintSortArrow},
    {L"List", L"Lasso", kTile, 1, kRim, kShaped, PaintLasso},
    {L"List", L"InPlaceFindToolbar", kTile, 1, kRim, kSolid, PaintToolbar},
    {L"Tree", L"Selection", kTile, 5, 0, kShaped, PaintSelection},
    {L"Tree", L"ExpandButton", {12, 12}, 2, kGlyph, kShaped, PaintExpandButton},
    {L"ProgressBar", L"Back", kTile, 1, kRim, kShaped, PaintRounded<kLine>},
    {L"ProgressBar", L"Front", kTile, 1, kRim, kShaped, PaintRounded<kAccent>},

    {L"PlayerBar", L"Search", kTile, kStateCount, kRim, kShaped, PaintField},
    {L"PlayerBar", L"SearchMenuButton", kTile, kStateCount, kGlyph, kShaped, PaintSearchGlass},
    {L"PlayerBar", L"SearchClearButton", kTile, kStateCount, kGlyph, kShaped, PaintSearchClear},
    {L"PlayerBar", L"SearchGoButton", kTile, kStateCount, kGlyph, kShaped, PaintSearchGo},
};

// Kept out of kArt because its frames are found by kSmallIconNames; the count follows that array,
// but PaintSmallIcon must know how to draw each index.
constexpr SkinArt kSmallIcons = {L"", L"", kTile, std::size(kSmallIconNames), 0, kShaped, PaintSmallIcon};

} // namespace

bool SkinArt::Render(IKXImage& image, double scale) const
{
    // The frame is converted to pixels before it is multiplied, so that each state starts on a
    // whole pixel. With frames 24 pixels wide, four states take 96 and state 2 starts at 48.
    const KXSize frame(SkinCanvas::ToPixels(size.cx, scale), SkinCanvas::ToPixels(size.cy, scale));
    // On failure nothing is painted, and KXSkinItem::GetImage tries again at its next call.
    if (!image.CreateSurface(frame.cx * states, frame.cy))
        return false;
    // kGlyph must not be converted as if it were a length; glyphs get no stretch margins.
    const int rim = margin == kGlyph ? 0 : SkinCanvas::ToPixels(margin, scale);
    image.SetFrameSize(frame);
    image.SetStretchMargins({rim, rim, rim, rim});
    for (int state = 0; state < states; ++state)
        paint(SkinCanvas(image, KXRect(KXPoint(state * frame.cx, 0), frame), scale), state);
    return true;
}

std::span<const SkinArt> GetSkinArt()
{
    // The table has static storage, so the references that skin items keep to its entries stay
    // valid.
    return kArt;
}

const SkinArt& GetSmallIconArt()
{
    return kSmallIcons;
}
