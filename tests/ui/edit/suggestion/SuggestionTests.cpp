/*
 * Tests the suggestion popup on three levels: ranking and searching in a category, the popup's
 * rows, size and place, and a combo box used with keys and mouse. A search goes on after Show
 * returns, so the tests either wait for the category to finish or pump messages until the popup
 * lists the expected rows. Where nothing should appear, they let time pass first, so that a late
 * answer would have had its chance. The word category defined here makes searches controllable,
 * including one that runs until it is cancelled.
 */
#include "tests/ui/edit/FieldTest.h"
#include "ui/edit/suggestion/KXSuggestion.h"
#include "ui/edit/suggestion/KXSuggestionCategory.h"

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

KXReportCtrl* GetPopupList()
{
    return FindListIn("KXSuggestionWnd");
}

// Answers arrive while messages are pumped, so the rows are compared again and again until they
// match or the wait runs out. A failure names the rows that were there at the end.
testing::AssertionResult ComesToList(const Texts& rows)
{
    if (PumpUntil([&] { return GetRows(GetPopupList()) == rows; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "it lists " << testing::PrintToString(GetRows(GetPopupList()));
}

// Searches a list of words. A search for "slow" ends only when it is cancelled.
class WordCategory : public KXSuggestionCategory
{
public:
    WordCategory(KXSuggestion* owner, const KXString& name, const KXStringArray& words)
        : KXSuggestionCategory(owner, name), m_aryWords(words)
    {}
    // A running search calls ProcessInternal and reads m_aryWords, so it has to end while this
    // derived part still exists. The base destructor would be too late.
    ~WordCategory() override { Stop(); }

    bool GetShowWhenNoResults() override { return m_bShowWhenNoResults; }
    KXString GetLoadingHeaderText() override { return L"..."; }
    bool GetExclusiveMode() override { return m_bExclusive; }
    // Returns true just once after the mode was set, which tells the caller whether there was
    // anything to leave.
    bool ExitExclusive() override { return std::exchange(m_bExclusive, false); }
    bool GetNestOverflowResults() override { return m_bNestOverflow; }

    bool m_bShowWhenNoResults = false;
    bool m_bNestOverflow = true;
    bool m_bExclusive = false;
    bool m_bAnswerIncomplete = false;
    KXString m_strExecuted;

private:
    bool ProcessInternal() override
    {
        // Only a cancel ends this wait, so a test can look at the popup while the search is
        // certain to be running.
        if (m_strSearch == L"slow")
            WaitCheckingCancel(kNoTimeout);
        for (const KXString& word : m_aryWords)
        {
            if (const float quality = GetMatchQuality(word, /*atWordStarts=*/false); quality > 0)
                m_pProcessingResults->Add(new KXSuggestionResult(word, quality));
        }
        m_pProcessingResults->m_bIncomplete = m_bAnswerIncomplete;
        return true;
    }

    bool ExecuteInternal(KXSuggestionResult* result) override
    {
        m_strExecuted = result->m_strText;
        return true;
    }

    // Read by the search while the test goes on, hence never changed after construction.
    const KXStringArray m_aryWords;
};

class Categories : public FieldTest
{
protected:
    struct Suggestion : KXSuggestion
    {
        // Keeps the categories to those that the tests add themselves.
        void UpdateCategories() override {}
        // Asked each time the popup is placed.
        KXRect GetOwnerRectangle() override
        {
            ++m_nPlacements;
            return m_rcOwner.IsEmpty() ? KXSuggestion::GetOwnerRectangle() : m_rcOwner;
        }
        using KXSuggestion::m_aryCategories;
        int m_nPlacements = 0;
        // Where the owner stands on the screen, when not where the field is.
        KXRect m_rcOwner;
    };

    explicit Categories(DisplayOptions options = {}) : FieldTest(options) { m_wndField->SetFocus(); }

    WordCategory& AddCategory(const KXString& name, const KXStringArray& words)
    {
        // The array owns the category, so the returned reference is good only until the array is
        // emptied.
        return *m_Suggestion.m_aryCategories.Add(std::make_unique<WordCategory>(&m_Suggestion, name, words));
    }

    void Show(const KXString& text) { m_Suggestion.Show(text, m_wndField); }

    KXWndPtr m_wndField = Add(m_pPage->AddEdit({}));
    // Declared after the field, so the suggestion and its categories are destroyed first.
    Suggestion m_Suggestion;
};

TEST(SuggestionResults, TheBestAreRankedByScoreAndThenByText)
{
    struct Case
    {
        std::vector<std::pair<const wchar_t*, float>> results;
        std::vector<int> best;
        int firstPinned = -1, secondPinned = -1;
    };
    // The expected values are indexes into the results, with -1 for an empty place. Scores that
    // are close count as equal and the text decides: 0.9 for "a" comes before 1 for "b", but 0.7
    // does not. Among equal scores the earlier results get the three places, so "a" as the fourth
    // is left out and the others are sorted as b, c, d. Pinned results come first whatever their
    // score, and the best of the rest follows.
    const Case cases[] = {{{}, {-1, -1, -1}},
                          {{{L"b", 1}, {L"a", 0.9f}}, {1, 0, -1}},
                          {{{L"b", 1}, {L"a", 0.7f}}, {0, 1, -1}},
                          {{{L"d", 1}, {L"c", 1}, {L"b", 1}, {L"a", 1}}, {2, 1, 0}},
                          {{{L"a", 1}, {L"b", 4}, {L"c", 2}, {L"d", 3}}, {1, 3, 2}},
                          {{{L"a", 1}, {L"b", 4}, {L"c", 2}, {L"d", 3}}, {0, 2, 1}, 0, 2}};
    for (const Case& test : cases)
    {
        KXSuggestionResultArray results;
        for (const auto& [text, score] : test.results)
            results.Add(new KXSuggestionResult(text, score));
        results.m_nFirstPinned = test.firstPinned;
        results.m_nSecondPinned = test.secondPinned;
        int best[KXSuggestionResultArray::kBestCount];
        results.GetBestResults(best);
        EXPECT_THAT(best, testing::ElementsAreArray(test.best));
    }
}

TEST_F(Categories, MatchesScoreByLengthPlaceAndWholeWords)
{
    // A whole word scores 2, and two whole words score 4 in any order, but one missing word makes
    // it 0. "ck" inside a word gets half of what "ro" gets at its start. A single letter counts
    // only at the start of a word, so "r" does not find "Hard". Case and accents make no
    // difference.
    const std::tuple<const wchar_t*, const wchar_t*, float> cases[] = {
        {L"r", L"Rock", 1},      {L"r", L"Hard", 0},     {L"ro", L"Rock", 0.5f},
        {L"ck", L"Rock", 0.25f}, {L"rock", L"Rock", 2},  {L"cafe", L"Café", 2},
        {L"cd ab", L"ab cd", 4}, {L"ab x", L"ab cd", 0}, {L"ab", L"", 0}};
    WordCategory& category = AddCategory({}, {});
    for (const auto& [search, text, quality] : cases)
    {
        // The quality is measured against the text of the category's latest search, so this has to
        // come first.
        category.Start(search);
        EXPECT_FLOAT_EQ(category.GetMatchQuality(text, /*atWordStarts=*/false), quality) << KXString(search);
    }
    category.Start(L"ck");
    EXPECT_EQ(category.GetMatchQuality(L"Rock", /*atWordStarts=*/true), 0);
}

TEST_F(Categories, SearchOnlyForWhatEarlierAnswersDoNotTell)
{
    WordCategory& category = AddCategory({}, {L"rock"});
    // The count of runs tells a real search from an answer that was already known. Waiting first
    // makes sure that the run is over before the next step.
    const auto searches = [&](const wchar_t* text) {
        const int before = category.GetRunCount();
        Show(text);
        category.WaitUntilFinished();
        return category.GetRunCount() > before;
    };
    // "a" finds nothing, but a single letter matches only at the start of words, so "ab" must be
    // searched. Once "ab" finds nothing, "abc" cannot either. "Abc" does not continue "ab" letter
    // for letter and runs again, while the answer for "ab" still holds afterwards. "ro" has a
    // match, so "roc" is searched, and empty text never is.
    const std::pair<const wchar_t*, bool> steps[] = {{L"a", true},   {L"ab", true},  {L"abc", false},
                                                     {L"Abc", true}, {L"ab", false}, {L"ro", true},
                                                     {L"roc", true}, {L"", false},   {L"ro", true}};
    for (const auto& [text, expected] : steps)
        EXPECT_EQ(searches(text), expected) << KXString(text);

    // An empty answer marked as incomplete proves nothing about longer texts, so "xyz" is searched
    // although "xy" found no word.
    category.m_bAnswerIncomplete = true;
    EXPECT_TRUE(searches(L"xy"));
    EXPECT_TRUE(searches(L"xyz"));
}

TEST_F(Categories, ARunningSearchShowsAsLoadingAndYieldsToTheNext)
{
    WordCategory& category = AddCategory(L"Songs", {L"slowly", L"fast"});
    category.m_bShowWhenNoResults = true;
    Show(L"slow");
    // There is no earlier answer to show yet. In the later search for "slow" the rows of the
    // previous answer stay in place under the loading header.
    EXPECT_THAT(GetRows(GetPopupList()), ElementsAre("Songs...", "Searching..."));
    Show(L"fa");
    EXPECT_TRUE(ComesToList({"Songs", "fast"}));
    Show(L"slow");
    EXPECT_THAT(GetRows(GetPopupList()), ElementsAre("Songs...", "fast"));
    Show(L"zz");
    EXPECT_TRUE(ComesToList({"Songs (no results)"}));

    Show(L"slow");
    m_Suggestion.Hide();
    // Hiding cancels the search, and what it may still deliver must not open the popup again.
    EXPECT_FALSE(category.GetRunning());
    AdvanceClock(100);
    EXPECT_FALSE(GetPopupList());
}

TEST_F(Categories, EscapeLeavesAnExclusiveCategoryBeforeItHides)
{
    AddCategory(L"Artists", {L"Abba"});
    WordCategory& albums = AddCategory(L"Albums", {L"Abbey Road"});
    albums.m_bExclusive = true;
    Show(L"abb");
    // While a category is exclusive the others are not listed, although "Abba" matches too.
    EXPECT_TRUE(ComesToList({"Albums", "Abbey Road"}));
    EXPECT_TRUE(m_Suggestion.ProcessKeystroke(kKeyEscape));
    EXPECT_TRUE(ComesToList({"Artists", "Abba", "Albums", "Abbey Road"}));
    TakeScreenshot(FindNewest("KXSuggestionWnd")).Save("categories");

    // Headings are skipped: the first Down selects Abba, the second Abbey Road, and Tab accepts
    // it.
    for (const int key : {kKeyDown, kKeyDown, kKeyTab})
        EXPECT_TRUE(m_Suggestion.ProcessKeystroke(key));
    EXPECT_EQ(albums.m_strExecuted, L"Abbey Road");
    EXPECT_FALSE(m_Suggestion.GetShowing());
}

// Here the owner holds the focus only in a child, so that the mouse may take the popup away. The pointer is measured
// from where it was when the popup was last placed, and the popup is placed again when the search ends, so each step
// begins once that has happened.
TEST_F(Categories, TheMouseHidesThePopupFarFromTheOwnerAndFromWhereItWas)
{
    WordCategory& category = AddCategory({}, {L"Abba"});
    const auto showSearched = [&] {
        m_Suggestion.Show(L"ab", m_pPage);
        category.WaitUntilFinished();
        // The popup hears of the end of the search only when messages are pumped, so this count
        // does not yet include the placement that follows.
        const int placements = m_Suggestion.m_nPlacements;
        return PumpUntil([&] { return m_Suggestion.m_nPlacements > placements; }) && ComesToList({"Abba"});
    };
    const auto moveTo = [](int x, int y) { Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); };
    // Longer than the time between two checks.
    const auto staysAt = [&](int x, int y) {
        moveTo(x, y);
        AdvanceClock(300);
        return GetPopupList() != nullptr;
    };
    const auto hidesAt = [&](int x, int y) {
        moveTo(x, y);
        return PumpUntil([] { return !GetPopupList(); });
    };

    ASSERT_TRUE(showSearched());
    // The pointer may be anywhere within 100 pixels of the page and the popup together. The right
    // edge is exclusive, so right - 1 keeps the popup and right hides it.
    const KXRect near = KXWindowRect(m_pPage).United(KXWindowRect(FindNewest("KXSuggestionWnd"))).Inflated(100, 100);
    ASSERT_LT(near.right + 300, Display::kWidth);
    EXPECT_TRUE(staysAt(near.right - 1, near.top + 10));
    EXPECT_TRUE(hidesAt(near.right, near.top + 10));

    ASSERT_TRUE(showSearched());
    // The pointer was left at near.right when the popup opened again, and so the distance counts
    // from there. It may move 100 pixels although it is outside the area, and 101 is too far.
    EXPECT_TRUE(staysAt(near.right + 100, near.top + 10));
    EXPECT_TRUE(hidesAt(near.right + 101, near.top + 10));
}

class ScaledCategories : public Categories, public testing::WithParamInterface<int>
{
protected:
    ScaledCategories() : Categories({.scale = GetParam()}) {}

    // From the top of the first row to the bottom of the last, and how high the popup is.
    static std::pair<int, int> MeasureRowsAndPopup()
    {
        KXReportCtrl* list = GetPopupList();
        const KXRect first = list->GetItemRect(list->GetNextItem(nullptr, /*includeCollapsed=*/false, /*any=*/false));
        const KXRect last = list->GetItemRect(list->GetLastItem(/*includeCollapsed=*/false));
        return {last.bottom - first.top, KXWindowRect(FindNewest("KXSuggestionWnd")).Height()};
    }
};

// Below its rows the popup keeps its frame and 16 pixels, however the rows are grouped, and is never higher than 320
// scaled pixels nor than half the screen.
TEST_P(ScaledCategories, ThePopupIsAsHighAsItsRows)
{
    const std::string scale = std::to_string(GetParam());
    // The frame grows with the scale, but the margin does not.
    const int frame = KXUIGlobals::GetScaled(2), margin = 16;
    AddCategory({}, {L"Abba", L"ABC", L"Abbey Road"});
    Show(L"ab");
    ASSERT_TRUE(ComesToList({"ABC", "Abba", "Abbey Road"}));
    auto [rows, popup] = MeasureRowsAndPopup();
    EXPECT_EQ(popup, rows + frame + margin) << "plain";
    TakeScreenshot(FindNewest("KXSuggestionWnd")).Save("plain-" + scale);

    AddCategory(L"Artists", {L"Abba", L"Abbas", L"Abbott", L"Abbey"});
    AddCategory(L"Albums", {L"Abbey Road"});
    Show(L"abb");
    // The unnamed category has two matches and no heading. Artists has four, one more than the
    // best three, so the remaining one is reached through a row that opens the full list.
    ASSERT_TRUE(ComesToList(
        {"Abba", "Abbey Road", "Artists", "Abba", "Abbas", "Abbey", "See all 4 results", "Albums", "Abbey Road"}));
    std::tie(rows, popup) = MeasureRowsAndPopup();
    EXPECT_EQ(popup, rows + frame + margin) << "grouped";
    TakeScreenshot(FindNewest("KXSuggestionWnd")).Save("grouped-" + scale);

    m_Suggestion.Hide();
    // This destroys the categories, which is why the popup is hidden before it.
    m_Suggestion.m_aryCategories.RemoveAll();
    KXStringArray many;
    for (int number = 0; number < 100; ++number)
        many.Add(KXFormatString(L"Album %d", number));
    // Without nesting all hundred matches are listed as plain rows, enough to run into the limit
    // on the height.
    AddCategory({}, many).m_bNestOverflow = false;
    Show(L"album");
    ASSERT_TRUE(PumpUntil([] { return GetRows(GetPopupList()).size() == 100; }));
    std::tie(rows, popup) = MeasureRowsAndPopup();
    EXPECT_GT(rows, Display::kHeight);
    EXPECT_EQ(popup, std::min(KXUIGlobals::GetScaled(320), Display::kHeight / 2));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledCategories, testing::Values(1, 2));

class CategoriesOnTwoScreens : public Categories
{
protected:
    CategoriesOnTwoScreens() : Categories({.width = 2560, .height = 1024}) {}
};

// The popup opens on the screen that mainly holds its owner, also where the owner's corner lies off every screen.
TEST_F(CategoriesOnTwoScreens, ThePopupOpensOnTheScreenOfItsOwner)
{
    // Divides the one wide display into two halves and makes the right one primary. A popup that
    // simply went to the primary screen would be noticed.
    for (const Command& command : {Command{"xrandr", "--setmonitor", "left", "1280/340x1024/270+0+0", "none"},
                                   Command{"xrandr", "--setmonitor", "*right", "1280/340x1024/270+1280+0", "none"}})
        Output(command);
    ASSERT_THAT(Output({"xrandr", "--listmonitors"}), testing::HasSubstr(" *right 1280/340x1024/270+1280+0"));
    // From -100 to 200 the owner lies mostly on the left screen, with its corner outside. The
    // popup is moved in to 0 and opens directly below the owner, at 322.
    m_Suggestion.m_rcOwner = {-100, 300, 200, 322};
    AddCategory({}, {L"Abba"});
    Show(L"ab");
    ASSERT_TRUE(ComesToList({"Abba"}));
    const KXRect popup = KXWindowRect(FindNewest("KXSuggestionWnd"));
    EXPECT_EQ(popup.left, 0) << testing::PrintToString(popup);
    EXPECT_EQ(popup.top, 322) << testing::PrintToString(popup);
}

class FieldSuggestions : public FieldTest
{
protected:
    FieldSuggestions() : FieldTest({.windowManager = true})
    {
        m_pPage->Listen(m_wndCombo.Get(),
                        {EVENT_SUGGESTION_INSERTED, EVENT_EDIT_COMMIT, EVENT_EDIT_CANCEL, EVENT_FOCUS_LOST});
        m_wndCombo->SetFocus();
        Settle();
    }

    // "Rock" and "rock" differ only in case and are offered once. Four choices begin with "po",
    // one more than the best three, so that search also gets the row for all results.
    KXTypedWndPtr<KXComboBox> m_wndCombo = AddCombo(
        /*listOnly=*/false, {}, {L"Blues", L"Rock", L"rock", L"Pop", L"Pop 1", L"Pop 2", L"Pop 3", L"Bluegrass"});
};

TEST_F(FieldSuggestions, APersonAcceptsOneByKeysAndByMouse)
{
    Xdotool("key J a z z semicolon space r o");
    ASSERT_TRUE(ComesToList({"Rock"}));
    Xdotool("key Down Return");
    // Only the part after the last semicolon is searched and replaced, together with the space
    // before it. The text "Jazz; ro" therefore becomes "Jazz;Rock".
    EXPECT_EQ(m_wndCombo->GetText(), L"Jazz;Rock");
    EXPECT_FALSE(GetPopupList());

    Xdotool("key semicolon b l");
    ASSERT_TRUE(ComesToList({"Bluegrass", "Blues"}));
    Xdotool("mousemove " + RowSpot(GetPopupList(), L"Blues").ToString() + " click 1");
    ASSERT_TRUE(PumpUntil([] { return !GetPopupList(); }));
    // Typing goes on right behind the inserted word, so the click has taken neither the focus nor
    // the caret from the field. The events below confirm it, as no loss of focus is among them.
    Xdotool("key exclam");
    EXPECT_EQ(m_wndCombo->GetText(), L"Jazz;Rock;Blues!");
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_SUGGESTION_INSERTED, EVENT_SUGGESTION_INSERTED));
}

TEST_F(FieldSuggestions, KeysWalkTheRowsAndLeaveThePopup)
{
    const Texts best{"Pop", "Pop 1", "Pop 2", "See all 4 results"};
    Type(L"po");
    ASSERT_TRUE(ComesToList(best));
    // Four steps reach "See all 4 results", the fifth opens it, and the sixth selects the first
    // nested row, marked by "*". On the way back one step returns to that row, three pass the best
    // results, and the fifth leaves the list at the top, which closes it.
    for (int step = 0; step < 6; ++step)
        PressKey(kKeyDown);
    EXPECT_THAT(GetRows(GetPopupList()),
                ElementsAre("Pop", "Pop 1", "Pop 2", "See all 4 results", "*Pop", "Pop 1", "Pop 2", "Pop 3"));
    for (int step = 0; step < 5; ++step)
        PressKey(kKeyUp);
    EXPECT_FALSE(GetPopupList());

    Type(L"p");
    ASSERT_TRUE(ComesToList(best));
    PressKey(kKeyEscape);
    EXPECT_FALSE(GetPopupList());
    EXPECT_THAT(m_pPage->TakeEvents(), IsEmpty());

    PressKey(kKeyBackspace);
    ASSERT_TRUE(ComesToList(best));
    // No row is selected here, so Return commits the text as typed instead of inserting a
    // suggestion. Escape above closed the popup without any event.
    PressKey(kKeyReturn);
    EXPECT_FALSE(GetPopupList());
    EXPECT_EQ(m_wndCombo->GetText(), L"po");
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_EDIT_COMMIT));
}

TEST_F(FieldSuggestions, NoneAreShownForACompleteWordOrWithoutTheFocus)
{
    Type(L"roc");
    ASSERT_TRUE(ComesToList({"Rock"}));
    Type(L"k");
    // A word typed in full has nothing left to suggest. Removing its last letter brings the list
    // back.
    EXPECT_TRUE(ComesToList({}));
    PressKey(kKeyBackspace);
    ASSERT_TRUE(ComesToList({"Rock"}));

    Click(Place(m_pPage->AddEdit({}), {10, 250, 100, 274}));
    EXPECT_FALSE(GetPopupList());
    m_wndCombo->SetText(L"bl", nullptr, nullptr);
    // With the search finished, its answer is ready to be shown, and the lack of focus alone has
    // to keep the popup closed.
    m_wndCombo->m_pSuggestion->GetCategories()[0]->WaitUntilFinished();
    AdvanceClock(100);
    EXPECT_FALSE(GetPopupList());
}

TEST_F(FieldSuggestions, ChoicesMayBeReplacedAndTheBoxDestroyedDuringASearch)
{
    KXStringArray many;
    for (int number = 0; number < 3000; ++number)
        many.Add(KXFormatString(L"track %d", number));
    // Nothing matches "zz", so each search has to go through all the choices, and the next round
    // replaces them while it may still be reading.
    for (int round = 0; round < 10; ++round)
    {
        m_wndCombo->SetText(L"zz", &many, nullptr);
        m_wndCombo->AddChoice(L"added", round);
    }
    m_wndCombo->SetText(L"tr", &many, nullptr);
    EXPECT_TRUE(ComesToList({"track 0", "track 1", "track 2", "See first 100 results"}));

    const KXStringArray few{L"trio"};
    m_wndCombo->SetText(L"tri", &few, nullptr);
    EXPECT_TRUE(ComesToList({"trio"}));

    // Starts a long search and destroys the box straight away. The time that passes afterwards
    // lets a late answer arrive when there is no box left to receive it.
    m_wndCombo->SetText(L"zz", &many, nullptr);
    m_pPage->RemoveControl(m_wndCombo, /*destroy=*/true);
    AdvanceClock(300);
    EXPECT_FALSE(GetPopupList());
}

TEST_F(FieldSuggestions, AcceptingOneMayDestroyTheBox)
{
    Type(L"ro");
    ASSERT_TRUE(ComesToList({"Rock"}));
    // Listening starts only after the typing, which changes the text as well.
    m_pPage->Listen(m_wndCombo.Get(), {EVENT_TEXT_CHANGED});
    // Inserting the suggestion changes the text, so the box is destroyed in the middle of its own
    // handling of the click.
    m_pPage->m_Reaction = [&] { m_pPage->RemoveControl(m_wndCombo, /*destroy=*/true); };
    Click(RowSpot(GetPopupList(), L"Rock"));
    // The pointer has become null by itself with the destruction of the window. The static state
    // checked next outlives the box and must be reset even on this path.
    EXPECT_FALSE(m_wndCombo);
    EXPECT_FALSE(KXSuggestion::s_GetProcessingResult());
}

} // namespace
