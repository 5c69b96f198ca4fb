/*
 * Checks how windows paint: the buffer behind a window, paint requests, fades, backgrounds and
 * sections, and with them the skin drawing helpers, font copies and moving positions. Tests on the
 * DrawnWindow fixture share one window that starts red; they change its colour, cause a paint and
 * then count or look up pixels. SetColor touches only the background object, so a Redraw or a
 * paint request has to follow it. The plain TEST cases work on an off-screen buffer, an image or
 * returned values instead.
 */
#include "core/app/COptionsHelper.h"
#include "core/app/KXOs.h"
#include "core/services/KXFontDescriptor.h"
#include "tests/support/Pictures.h"
#include "tests/support/UiTest.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/CAnimationHelper.h"
#include "ui/window/CPosition.h"
#include "ui/window/KXControlsWnd.h"
#include "ui/window/KXPaintRequest.h"
#include "ui/window/KXSkinningHelpers.h"

using namespace test;

namespace
{

class PlainWnd : public KXControlsWnd
{
public:
    PlainWnd() { SetColor(kRed); }

    void SetColor(uint32_t color) { m_Background.SetToColor(color); }

    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override
    {
        // Read on entry, before the base class draws, so it holds the area that was waiting to be
        // painted. The next paint overwrites it.
        m_rcPainted = buffer->GetInvalidatedBoundingRect();
        return KXControlsWnd::OnDraw(buffer, rect, mouse);
    }

    KXRect m_rcPainted;
};

class DrawnWindow : public UiTest
{
protected:
    // Left, top, right and bottom: a window of 100 by 80 pixels, on which the counts below rest.
    DrawnWindow() { Open(m_Window, {100, 100, 200, 180}); }

    // Screen pixels hold red and blue in the opposite order to colour values. Without the swap,
    // red would be counted as blue.
    int CountOnScreen(uint32_t color) { return TakeScreenshot(&m_Window).Count(SwapRedAndBlue(color)); }

    PlainWnd m_Window;
};

TEST_F(DrawnWindow, RepaintsOnlyWhatIsDirtyAndDropsItsBufferWhenIdle)
{
    EXPECT_EQ(CountOnScreen(kRed), 100 * 80);
    const IKXImage* image = m_Window.GetBuffer()->GetImage();

    AdvanceClock(2000);
    const KXRect dirty(10, 5, 30, 15);
    m_Window.SetColor(kBlue);
    // Only the dirty rectangle is handed over, so 20 * 10 = 200 pixels turn blue and the rest stay
    // red, although the new colour applies to the whole window.
    m_Window.Redraw(/*immediate=*/false, &dirty);
    EXPECT_EQ(CountOnScreen(kBlue), 20 * 10);
    EXPECT_EQ(TakeScreenshot(&m_Window).At(10, 5), SwapRedAndBlue(kBlue));
    EXPECT_EQ(m_Window.m_rcPainted, dirty);

    // The idle time counts from the last paint. The buffer is still there 4400 ms after opening,
    // because the partial repaint was only 2400 ms ago; at 2600 ms it is dropped.
    AdvanceClock(2400);
    ASSERT_TRUE(m_Window.GetHasBuffer());
    EXPECT_EQ(m_Window.GetBuffer()->GetImage(), image);
    AdvanceClock(200);
    EXPECT_FALSE(m_Window.GetHasBuffer());
    m_Window.Redraw();
    EXPECT_EQ(CountOnScreen(kBlue), 100 * 80);
}

TEST_F(DrawnWindow, AnswersPaintRequests)
{
    const auto target = MakeImage(50, 50);
    // The requested area runs past the window's corner at (100, 80), so only 10 by 10 of its 20 by
    // 20 pixels exist. Copied to (5, 6), they end at (15, 16).
    KXPaintRequest request{{90, 70, 110, 90}, {}, target.get(), {5, 6}};
    EXPECT_EQ(m_Window.WindowProc(WM_KX_PAINT_REQUEST, reinterpret_cast<long long>(&request), 0), 1);
    EXPECT_EQ(FindColor(*target, kRed), KXRect(5, 6, 15, 16));

    m_Window.SetColor(kBlue);
    request = {{0, 0, 4, 4}, target->GetHdc(), nullptr, {30, 30}};
    EXPECT_EQ(m_Window.WindowProc(WM_KX_HOST_PAINT_REQUEST, reinterpret_cast<long long>(&request), 0), 1);
    EXPECT_EQ(FindColor(*target, kBlue), KXRect(30, 30, 34, 34));
    // Without a request the answer is 0, so the handler has to test the pointer before using it.
    EXPECT_EQ(m_Window.WindowProc(WM_KX_PAINT_REQUEST, 0, 0), 0);
}

TEST_F(DrawnWindow, FadesTheOldPictureOut)
{
    constexpr int kDurationMs = 1200;
    const KXRect area(0, 0, 20, 20);
    const auto getRedOnScreen = [&] { return TakeScreenshot(&m_Window).At(5, 5) >> 16; };
    // This must come before the colour change, because the picture that fades out is the one the
    // window shows now.
    m_Window.Animate(kDurationMs, area);
    m_Window.SetColor(kBlue);
    m_Window.Redraw();
    EXPECT_EQ(CountOnScreen(kRed), 20 * 20);
    AdvanceClock(kDurationMs / 4);
    // After 300 of 1200 ms the red is already down to half, where an even fade would still be at
    // about 191. The fade is faster at its start.
    EXPECT_NEAR(getRedOnScreen(), 127, 1);

    // The same rectangle starts again, so the long fade is replaced.
    m_Window.Animate(50, area);
    // Only 360 of the first fade's 1200 ms have passed, so an all-blue window shows that it no
    // longer runs.
    AdvanceClock(60);
    EXPECT_EQ(CountOnScreen(kBlue), 100 * 80);
    EXPECT_FALSE(m_Window.KillTimer(TIMER_ANIMATION));
    EXPECT_FALSE(m_Window.GetAnimationHelper()->AnimateFromScreen(area, area, 0));
}

TEST_F(DrawnWindow, MayBeDeletedWhileItPaints)
{
    struct Doomed : KXControlsWnd
    {
        bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint) override
        {
            delete this;
            // The object is gone by now, so only the parameters may be used. The buffer must
            // therefore outlive the window that is painting into it.
            buffer->FillSolidRect(&rect, kRed);
            return true;
        }
    };
    // On the heap because OnDraw deletes it, so no delete follows here. The reference empties
    // itself when the window goes.
    auto* doomed = new Doomed;
    const KXWndPtr reference(doomed);
    Open(*doomed);
    EXPECT_FALSE(reference);
}

TEST_F(DrawnWindow, PaintsEachKindOfBackground)
{
    CGDIBuffer buffer;
    ASSERT_TRUE(buffer.CreateBuffer(40, 40));
    const IKXImage& image = *buffer.GetImage();
    const KXRect rect(10, 10, 30, 30);
    KXWndBackground background;
    const auto draw = [&](KXWnd* window, int alpha = kOpaque, KXRect clip = {}) {
        // Back to white before each draw, so that any ink found comes from that draw alone. An
        // empty clip means no clipping.
        buffer.Flush(kWhite, kOpaque);
        return background.DrawBackground(window, &buffer, rect, alpha, clip);
    };

    background.SetToColor(kBlack);
    EXPECT_TRUE(draw(nullptr, kOpaque, {0, 0, 15, 40}));
    EXPECT_EQ(FindInk(image), KXRect(10, 10, 15, 30));
    EXPECT_TRUE(draw(nullptr, 128));
    // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
    EXPECT_EQ(FindColor(image, MakeColor(127, 127, 127)), rect);

    background.SetToSkinItem(L"Frame::Edit", L"Background", 2);
    EXPECT_TRUE(draw(nullptr));
    EXPECT_EQ(FindInk(image), rect);
    background.SetToSkinItem(L"Frame", L"Unknown", 0);
    EXPECT_FALSE(draw(nullptr));

    background.SetToTransparent();
    // A transparent background needs a window. With the static it succeeds but leaves no ink, and
    // with the top window it fills the rectangle with the dialog colour.
    EXPECT_FALSE(draw(nullptr));
    EXPECT_TRUE(draw(m_Window.AddStatic(L"").Get()));
    EXPECT_EQ(FindInk(image), KXRect());
    EXPECT_TRUE(draw(&m_Window));
    EXPECT_EQ(FindColor(image, GetKXColor(VQ_COLOR_DIALOG_BACK)), rect);

    EXPECT_TRUE(m_Window.DrawSkinItemBack(&buffer, image.GetRect(), L"Frame", L"Button", 0));
    EXPECT_EQ(image.GetPixel(0, 0), Opaque(GetKXColor(VQ_COLOR_DIALOG_BACK))) << "behind the round corner";
    {
        // Skinning is off while this object lives. The check after the block sees that its end
        // turned it on again.
        const KXSkinningDisable disable(true);
        EXPECT_FALSE(m_Window.DrawSkinItemBack(&buffer, rect, L"Frame", L"Button", 0));
    }
    EXPECT_FALSE(GetKXSkinning()->GetDisabled());
}

TEST_F(DrawnWindow, SectionsIndentAndAddUpToTheIdealHeight)
{
    const int border = m_Window.GetBorderWidth();
    {
        KXControlsWndFixedSizeLayout layout(m_Window, 300, /*bare=*/false);
        const int left = layout.GetRemainingRect().left;
        {
            // The section moves the left edge in by two borders and moves it back when it is
            // destroyed, so its block has to end before the edge is compared again.
            const KXControlsWndLabelWithDividerSection section(m_Window, layout, L"Output");
            EXPECT_EQ(layout.LayoutTop(20, CLayoutHelper::kAll, 0).left, left + 2 * border);
        }
        EXPECT_EQ(layout.GetRemainingRect().left, left);
    }
    // One border, the section's line of text and the 20 pixels laid out above.
    EXPECT_EQ(m_Window.GetIdealSize(nullptr).cy, border + m_Window.GetTextHeight() + 20);
}

TEST(DrawingBuffer, DoesNothingWithoutAnImage)
{
    const Host host;
    CGDIBuffer buffer;
    ASSERT_TRUE(buffer.CreateBuffer(10, 10));
    // Right edges are exclusive: the last column is 9, so a rectangle that starts at 9 touches the
    // buffer and one that starts at 10 does not.
    EXPECT_TRUE(buffer.GetRectInvalidated({9, 0, 20, 10}));
    EXPECT_FALSE(buffer.GetRectInvalidated({10, 0, 20, 10}));

    // The failed call also drops the earlier 10 by 10 image, so the calls below have nothing to
    // draw on and must cope with that.
    EXPECT_FALSE(buffer.CreateBuffer(0, 10));
    EXPECT_EQ(buffer.GetImage(), nullptr);
    EXPECT_FALSE(buffer.SaveDC());
    buffer.Line(0, 0, 5, 5, kRed);
    EXPECT_FALSE(buffer.GetRectInvalidated({0, 0, 5, 5}));
}

TEST(SkinHelpers, ASelectionWithoutASkinItemIsFilled)
{
    const Host host;
    constexpr uint32_t kUntouched = MakeColor(1, 2, 3);
    const struct
    {
        // The rows fix the order of precedence: special beats selected (red, not white), selected
        // beats hot, and the plain black background is painted only with fillBack. A selection
        // without the focus gets a grey between the two colours passed in.
        bool selected, focused, hot, special, fillBack;
        uint32_t expected;
    } cases[] = {{true, true, true, false, false, kWhite},
                 {true, false, false, false, true, MakeColor(0x7D, 0x7D, 0x7D)},
                 {false, true, true, false, false, GetKXColor(VQ_COLOR_LIST_HOT_BACK)},
                 {true, true, false, true, false, kRed},
                 {false, true, false, false, true, kBlack},
                 {false, true, false, false, false, kUntouched}};
    for (const auto& each : cases)
    {
        const auto image = MakeImage(4, 4, kUntouched);
        EXPECT_TRUE(KXSkinningHelpers::DrawSelectionBackground(
            image.get(), image->GetRect(), each.selected, each.focused, each.hot, each.special, kBlack, kWhite,
            kDefaultColor, kDefaultColor, kRed, L"List", L"Unknown", each.fillBack));
        EXPECT_EQ(image->GetPixel(2, 2), Opaque(each.expected)) << &each - cases;
    }
}

TEST(SkinHelpers, ComboTextStaysInsideTheMarginsAndButtonsGrowWithTheirs)
{
    const Host host;
    CGDIBuffer buffer;
    const KXRect rect(0, 0, 100, 24);
    ASSERT_TRUE(buffer.CreateBuffer(rect));
    KXSkinningHelpers::DrawComboBox(&buffer, rect, L"A choice that is far too long", /*comboBack=*/true,
                                    /*enabled=*/true, /*pressed=*/false, /*hot=*/false, /*arrow=*/false,
                                    /*noEllipsis=*/true, /*special=*/true);
    const uint32_t back = Opaque(GetKXColor(VQ_COLOR_COMBO_SPECIAL_BACK));
    // The arrow is off, so whatever differs from the back colour is text. The width check proves
    // that text was drawn at all.
    const KXRect text = FindPixels(*buffer.GetImage(), [back](uint32_t pixel) { return pixel != back; });
    EXPECT_GT(text.Width(), 60);
    EXPECT_TRUE(KXRect(5, 3, 79, 21).Contains(text));

    const KXString caption = L"A rather long caption";
    EXPECT_EQ(KXSkinningHelpers::GetIdealButtonSize(L"", /*standard=*/false, L"Frame", L"Unknown"), KXSize());
    EXPECT_EQ(KXSkinningHelpers::GetIdealButtonSize(L"", /*standard=*/true, L"Frame", L"Button").cx, 75);
    EXPECT_EQ(KXSkinningHelpers::GetIdealButtonSize(caption, /*standard=*/false, L"Frame", L"Button"),
              KXSize(MeasureText(caption).cx + 20, MeasureText(caption).cy + 8));
}

TEST(SkinHelpers, AComboTakesItsColoursAndStateFromWhetherItIsEnabledPressedAndHot)
{
    const Host host;
    const struct
    {
        // Disabled beats both other flags and pressed beats hot: all three set gives state 2, and
        // the same without enabled gives 3.
        bool enabled, pressed, hot;
        VQ_COLORS text, back;
        int state;
    } cases[] = {
        {true, false, false, VQ_COLOR_COMBO_TEXT, VQ_COLOR_COMBO_BACK, 0},
        {true, false, true, VQ_COLOR_COMBO_HOT_TEXT, VQ_COLOR_COMBO_BACK, 1},
        {true, true, false, VQ_COLOR_COMBO_PRESSED_TEXT, VQ_COLOR_COMBO_BACK, 2},
        {true, true, true, VQ_COLOR_COMBO_PRESSED_TEXT, VQ_COLOR_COMBO_BACK, 2},
        {false, false, false, VQ_COLOR_COMBO_DISABLED_TEXT, VQ_COLOR_COMBO_DISABLED_BACK, 3},
        {false, true, true, VQ_COLOR_COMBO_DISABLED_TEXT, VQ_COLOR_COMBO_DISABLED_BACK, 3},
    };
    for (const auto& each : cases)
    {
        uint32_t text = 0;
        uint32_t back = 0;
        // No row expects this value, so a state that is never written gets noticed.
        int state = -2;
        KXSkinningHelpers::GetComboColors(each.enabled, each.pressed, each.hot, text, back, state);
        EXPECT_EQ(text, GetKXColor(each.text)) << &each - cases;
        EXPECT_EQ(back, GetKXColor(each.back)) << &each - cases;
        EXPECT_EQ(state, each.state) << &each - cases;
    }
    // Else the table could not tell a disabled combo from another.
    EXPECT_NE(GetKXColor(VQ_COLOR_COMBO_TEXT), GetKXColor(VQ_COLOR_COMBO_DISABLED_TEXT));
    EXPECT_NE(GetKXColor(VQ_COLOR_COMBO_BACK), GetKXColor(VQ_COLOR_COMBO_DISABLED_BACK));
}

TEST(SkinHelpers, PopupsAreTransparentUnlessTheSystemOrTheUserSaysOtherwise)
{
    const Host host;
    // A reference into the shared object, so assigning to it changes the version that others see;
    // the running one is put back after the loop. An ASSERT inside the loop could return before
    // that happens, an EXPECT does not.
    int& version = KXOs::s_Get()->m_nVersion;
    const int running = version;
    for (const auto& [system, mode] :
         {std::pair{KXOs::kUnknown, 1}, {1007, 1}, {1008, 0}, {1999, 0}, {KXOs::kMacFirst, 1}, {KXOs::kMacNewer, 1}})
    {
        version = system;
        EXPECT_EQ(CTransparentWindowHelper::s_GetPopupTransparencyMode(), mode) << system;
    }
    version = running;
    // A stored option wins over the version and comes back unchanged.
    for (const int stored : {0, 1, 2})
    {
        COptionsHelper(L"Properties").Set(L"General - Popup Transparency Mode", stored);
        EXPECT_EQ(CTransparentWindowHelper::s_GetPopupTransparencyMode(), stored);
    }
}

TEST(Fonts, ACopyOfAFontChangesOnlyTheWeightAndSlantItIsAskedTo)
{
    const Host host;
    KXFontDescriptor description;
    ASSERT_TRUE(GetDefaultFont()->GetDescriptor(description));
    // Normal weight and italic, whatever the default font has, so that a slant that is kept can be
    // told from one that is cleared.
    description.m_nWeight = kFontWeightNormal;
    description.m_bItalic = true;
    KXFont source;
    ASSERT_TRUE(source.CreateFontIndirect(&description));

    const struct
    {
        int weight, italic;
        int expectedWeight;
        bool expectedItalic;
    } cases[] = {{700, KXFont::kKeep, 700, true},
                 {KXFont::kKeep, 0, kFontWeightNormal, false},
                 {KXFont::kKeep, KXFont::kKeep, kFontWeightNormal, true},
                 {300, 5, 300, true}};
    for (const auto& each : cases)
    {
        KXFont copy;
        ASSERT_TRUE(copy.CreateFontIndirect(source.Get(), each.weight, each.italic));
        KXFontDescriptor made;
        ASSERT_TRUE(copy->GetDescriptor(made));
        EXPECT_EQ(made.m_nWeight, each.expectedWeight) << &each - cases;
        EXPECT_EQ(made.m_bItalic, each.expectedItalic) << &each - cases;
        EXPECT_EQ(made.m_nHeight, description.m_nHeight) << &each - cases;
        EXPECT_EQ(made.m_strTypeName, description.m_strTypeName) << &each - cases;
    }

    // A font made from itself, and one from nothing, which leaves no font.
    ASSERT_TRUE(source.CreateFontIndirect(source.Get(), 700, 0));
    KXFontDescriptor bold;
    ASSERT_TRUE(source->GetDescriptor(bold));
    // Source and target are the same object here, so its old description must be read before its
    // font is let go.
    EXPECT_EQ(bold.m_nWeight, 700);
    EXPECT_FALSE(bold.m_bItalic);
    EXPECT_FALSE(source.CreateFontIndirect(nullptr, 700, KXFont::kKeep));
    EXPECT_EQ(source.Get(), nullptr);
}

TEST(Position, ARubberBandPullsSnapsAndEnds)
{
    CPosition position;
    position.RubberBandToPoint({0, 50, 0}, 1, 0.1f, /*stopOnSnap=*/true, /*second=*/false);
    position.RubberBandToPoint({0, 100, 0}, 12, 0, /*stopOnSnap=*/false, /*second=*/false);
    position.Update(16);
    // One step covers 12 * 0.016 = 19.2 % of the distance of 100. The first band would have added
    // 50 * 1 * 0.016 = 0.8, so the second call has replaced it.
    EXPECT_NEAR(position.GetVector().y, 19.2, 1e-4);
    // At that pace 41 steps still leave about 0.016, so landing on exactly 100 takes a final snap.
    // The band is removed after it.
    for (int step = 0; step < 40; ++step)
        position.Update(16);
    EXPECT_EQ(position.GetVector().y, 100);
    EXPECT_EQ(position.GetActionCount(), 0);

    position.RubberBandToPoint({5, 0, 0}, 12, 0.1f, /*stopOnSnap=*/true, /*second=*/true);
    // No Update runs in between: asking for the origin takes the pending second band away at once
    // and leaves none of its own.
    position.RubberBandToPoint({}, 12, 0.1f, /*stopOnSnap=*/true, /*second=*/true);
    EXPECT_EQ(position.GetActionCount(), 0);
}

TEST(Position, ABlockingActionHoldsBackTheNormalOnesAfterIt)
{
    struct Once : IPositionAction
    {
        Once(std::string& log, char name, ERunModes mode) : IPositionAction({}, mode), log(log), name(name) {}
        bool Process(CPosition*, float) override { return log += name, true; }
        // Done from the start, so an action runs once and is then removed.
        bool GetIsDone() const override { return true; }
        IPositionAction* CreateCopy() const override { return new Once(*this); }

        // A reference, so that copies write to the same log.
        std::string& log;
        char name;
    };
    std::string log;
    CPosition position;
    position.AddAction(new Once(log, 'n', IPositionAction::RUN_NORMAL));
    position.AddAction(new Once(log, 'a', IPositionAction::RUN_ALWAYS));
    // Added last, but its -5 puts it first. It holds back 'n' for one step while 'a' runs
    // regardless; in the next step both are gone and 'n' gets its turn.
    position.AddAction(new Once(log, 'b', IPositionAction::RUN_BLOCKING), -5);
    position.Update(1);
    EXPECT_EQ(log, "ba");
    position.Update(1);
    EXPECT_EQ(log, "ban");
}

} // namespace
