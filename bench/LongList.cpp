// Times a list control with 1,000 and with 100,000 rows. It needs no display. Each line of the output is an operation
// and its two processor times in seconds, separated by tabs.

#include "core/app/CProcessInfo.h"
#include "core/app/KXApp.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace
{

constexpr int kFewRows = 1'000;
constexpr int kManyRows = 100'000;
constexpr int kColumns = 4;
constexpr KXRect kView(0, 0, 600, 400);
constexpr int kRounds = 15;

// The mean processor time of one run. The operation is told the number of its run, so that it can
// vary its input. The clock counts in coarse steps, so a short operation needs many repeats to
// register.
template <class Operation>
double GetSeconds(int repeats, Operation operation)
{
    const std::clock_t start = std::clock();
    for (int count = 0; count < repeats; ++count)
        operation(count);
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / repeats;
}

class List : public KXListReportCtrl
{
public:
    explicit List(int rows)
    {
        Create({}, kView);
        for (int column = 0; column < kColumns; ++column)
            InsertColumn(column, L"Column");
        // Timed once, as a list is filled only once. The layout at the end of Fill is part of the
        // time.
        m_dFillSeconds = GetSeconds(1, [&](int) { Fill(rows); });

        // The middle row is selected, index 500 or 50,000, and the view is then moved to the
        // caret's item, so that a cost growing with the rows above has room to show.
        Select(GetItemByIndex(rows / 2), /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
        EnsureVisible(GetCaretItem(), /*includeNext=*/false, ENSURE_CENTER, /*animate=*/false);
        m_Buffer.CreateBuffer(kView);
    }

    double GetFillSeconds() const { return m_dFillSeconds; }

    void Paint()
    {
        UpdateDrawState({});
        OnDraw(&m_Buffer, kView, {});
    }

private:
    void Fill(int rows)
    {
        for (int row = 0; row < rows; ++row)
        {
            KXReportCtrlItem* item = InsertItem(row, L"Track");
            for (int column = 1; column < kColumns; ++column)
                item->SetText(L"Some text", column);
        }
        LayoutReportControl(/*force=*/false);
    }

    CGDIBuffer m_Buffer;
    double m_dFillSeconds;
};

// The two take turns, so that a busy machine slows both.
template <class Operation>
void Compare(const char* name, List& few, List& many, int repeats, Operation operation)
{
    // Any measured time is below this, so the first round replaces it.
    double fewSeconds = std::numeric_limits<double>::max();
    double manySeconds = fewSeconds;
    for (int round = 0; round < kRounds; ++round)
    {
        // The least of the rounds is kept, since interruptions only add time.
        fewSeconds = std::min(fewSeconds, GetSeconds(repeats, [&](int count) { operation(few, count); }));
        manySeconds = std::min(manySeconds, GetSeconds(repeats, [&](int count) { operation(many, count); }));
    }
    std::printf("%s\t%.9f\t%.9f\n", name, fewSeconds, manySeconds);
}

void Measure()
{
    List few(kFewRows);
    List many(kManyRows);
    std::printf("fill\t%.9f\t%.9f\n", few.GetFillSeconds(), many.GetFillSeconds());
    // Ten paints a round make 150 for each list over the 15 rounds.
    Compare("paint", few, many, 10, [](List& list, int) { list.Paint(); });
    // The point runs down the view at x = 50, from y = 0 to 399, two and a half times in 1000
    // runs.
    Compare("hit test", few, many, 1000, [](List& list, int count) { list.HitTest({50, count % kView.bottom}); });
    // Even runs press down and odd ones up, so the strokes pair off and the list does not drift
    // from its middle over the rounds.
    Compare("arrow key", few, many, 1000,
            [](List& list, int count) { list.ProcessKeystroke(count % 2 ? kKeyUp : kKeyDown, /*isCharacter=*/false); });
}

} // namespace

int main()
{
    KXDllApp app;
    if (!app.DllMain(CreateProcessInfo()->GetDynamicLibraryInstanceHandle(), DLL_PROCESS_ATTACH, nullptr))
        return 1;
    // Both lists are local to Measure, so they are destroyed before the detach below.
    Measure();
    app.DllMain(0, DLL_PROCESS_DETACH, nullptr);
}
