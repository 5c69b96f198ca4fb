/*
 * Checks the containers, pointers, sorting and buffers of the core against known results. Where
 * there is a standard counterpart, random operations go to both and the contents are compared,
 * with a fixed seed so that a failure can be repeated. Ownership is checked with Counted, whose
 * number of living objects shows a leak as too high and a double deletion as too low. Other tests
 * pin down exact capacities, orders and texts, and many pass a container its own content as the
 * argument.
 */
#include "core/containers/CBlockDataContainer.h"
#include "core/containers/CReferenceCountedObject.h"
#include "core/containers/KXBuffer.h"
#include "core/containers/KXPropertyMap.h"
#include "core/containers/KXQSort.h"
#include "core/containers/KXStringArray.h"

#include <algorithm>
#include <condition_variable>
#include <gmock/gmock.h>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

using testing::ElementsAre;

namespace
{

using Numbers = KXNumberArray<int>;

// Keeps a reference to the counter of the test, so the counter must be declared before anything
// that holds such an object.
struct Counted
{
    explicit Counted(int& alive) : m_nAlive(++alive) {}
    ~Counted() { m_nAlive--; }

    int& m_nAlive;
};

struct Ascending final : IKXQSortCompare<int>
{
    // The difference can't overflow here, since the tests sort only values from 0 to below a
    // million.
    int KXQSort_Compare(int* a, int* b) override { return *a - *b; }
};

// Keeps the sorting thread, once it has split the array and well before it could finish alone, from comparing again
// until another thread has compared.
class WaitsForAHelper final : public IKXQSortCompare<int>
{
public:
    // Has to be constructed on the thread that calls Sort, because that thread is remembered as
    // the sorter. The number is how many compares the sorter may make before it starts to wait.
    explicit WaitsForAHelper(int sorterComparesFirst) : m_nSorterComparesFirst(sorterComparesFirst) {}

    int KXQSort_Compare(int* a, int* b) override
    {
        // Every compare runs under this lock, so the counter and flags need no further protection.
        std::unique_lock lock(m_Mutex);
        if (std::this_thread::get_id() != m_Sorter)
        {
            m_bHelped = true;
            m_Helped.notify_all();
        }
        else if (++m_nSorterCompares > m_nSorterComparesFirst && !m_bGaveUp)
        {
            // Waiting releases the lock, which lets the helper in. After 30 seconds without one it
            // gives up for good, so the sort still finishes and the test fails instead of hanging.
            m_bGaveUp = !m_Helped.wait_for(lock, std::chrono::seconds(30), [this] { return m_bHelped; });
        }
        return *a - *b;
    }

    bool GetHelped()
    {
        const std::lock_guard lock(m_Mutex);
        return m_bHelped;
    }

private:
    const std::thread::id m_Sorter = std::this_thread::get_id();
    const int m_nSorterComparesFirst;
    std::mutex m_Mutex;
    std::condition_variable m_Helped;
    int m_nSorterCompares = 0;
    bool m_bHelped = false;
    bool m_bGaveUp = false;
};

// Goes by the buffer's length, so zero bytes inside or at the end become part of the text.
std::string Text(const KXBuffer& buffer)
{
    return {buffer.begin(), buffer.end()};
}

KXBuffer Bytes(std::string_view text)
{
    KXBuffer buffer;
    buffer.Append(text.data(), text.size());
    return buffer;
}

// Applies the same random operation to the array and to a std::vector and compares them after
// every step. make turns a number into an element.
template <class Array, class Make>
void ExpectToActLikeAVector(Make make)
{
    using Element = decltype(make(0));
    std::mt19937 random(1);
    Array array;
    std::vector<Element> model;
    for (int step = 0; step < 3000; step++)
    {
        const int count = array.GetCount();
        // Ranges from 0 to count inclusive, since count is a valid place to insert.
        const int at = random() % (count + 1);
        const int other = random() % (count + 1);
        // Operations on an existing element need both indexes inside the array. Otherwise, as with
        // an empty array, the step inserts. Of the eight cases, 0, 6 and 7 insert a new element.
        switch (at < count && other < count ? random() % 8 : 0)
        {
        case 1:
            // May reach beyond the end: with 5 elements and at = 4, only one is removed. The model
            // needs the explicit limit for that.
            array.RemoveAt(at, 2);
            model.erase(model.begin() + at, model.begin() + std::min(at + 2, count));
            break;
        case 2:
        {
            // The target counts in the array without the moved element. Moving index 0 to 2 in a,
            // b, c gives b, c, a.
            array.Move(other, at);
            const auto moved = model[at];
            model.erase(model.begin() + at);
            model.insert(model.begin() + other, moved);
            break;
        }
        case 3:
            // The value passed is itself an element that gets removed, so the array must not lose
            // sight of it halfway. The model needs a copy for the same reason.
            ASSERT_EQ(array.RemoveValue(array[at], true), static_cast<int>(std::erase(model, Element(model[at]))));
            break;
        case 4:
        case 5:
            // The inserted value lies in the array, and making room may move or free its storage.
            array.InsertAt(other, array[at]);
            model.insert(model.begin() + other, Element(model[at]));
            break;
        default:
            array.InsertAt(at, make(step));
            model.insert(model.begin() + at, make(step));
        }
        ASSERT_TRUE(std::equal(array.begin(), array.end(), model.begin(), model.end())) << step;
    }
}

} // namespace

TEST(Arrays, ActLikeVectorsWhateverTheirElements)
{
    ExpectToActLikeAVector<Numbers>([](int n) { return n; });
    ExpectToActLikeAVector<KXStringArray>([](int n) { return KXString(KXIntString(n)); });
    // A short std::string points into itself, so it does not survive being moved bytewise.
    ExpectToActLikeAVector<KXArray<std::string>>([](int n) { return std::to_string(n); });
}

TEST(Arrays, GrowInSteps)
{
    Numbers numbers;
    std::vector<int> steps;
    // Add returns the index of the new element, so the loop ends once 65537 elements are in.
    while (numbers.Add(0) < 65536)
    {
        if (steps.empty() || steps.back() != numbers.GetAllocated())
            steps.push_back(numbers.GetAllocated());
    }
    // From 64 on, the capacity grows fourfold up to 65536. The element after that takes it to
    // 131073, about double.
    EXPECT_THAT(steps, ElementsAre(4, 64, 256, 1024, 4096, 16384, 65536));
    EXPECT_EQ(numbers.GetAllocated(), 131073);
    numbers.SetGrowBy(5);
    // With a fixed step of 5, a need for 10 elements gives room for 15.
    EXPECT_EQ(numbers.NewAllocationSize(10), 15);

    // A size that can't be had throws and leaves the array as it was.
    EXPECT_THROW(numbers.SetSize(INT_MAX), std::bad_alloc);
    EXPECT_EQ(numbers.GetCount(), 65537);
}

TEST(Arrays, ClampIndexesAndZeroNewElements)
{
    Numbers numbers{1, 2, 3};
    // Insert positions are clamped: -5 becomes 0, and 99 becomes 4, the end of the four elements
    // by then.
    EXPECT_EQ(numbers.InsertAt(-5, 0), 0);
    EXPECT_EQ(numbers.InsertAt(99, 4), 4);
    // The target 9 is clamped to the last index, 4, which gives 1 2 3 4 0. A source outside the
    // array is refused with -1 instead.
    EXPECT_EQ(numbers.Move(9, 0), 4);
    EXPECT_EQ(numbers.Move(0, 5), -1);
    numbers.RemoveAt(5);
    // Appending the array to itself gives ten elements. RemoveValue then takes out the first 2
    // only.
    numbers.Append(numbers);
    EXPECT_EQ(numbers.RemoveValue(2), 1);
    EXPECT_EQ(numbers.GetList(L""), L"134012340");

    numbers.RemoveAll(false);
    // Old values must not come back when the array grows again after being cleared.
    numbers.SetSize(3);
    EXPECT_EQ(numbers.GetList(L", "), L"0, 0, 0");
}

TEST(Arrays, DeleteWhatTheyOwnOnce)
{
    int alive = 0;
    {
        KXOwnedPtrArray<Counted> owned;
        for (int count = 0; count < 6; count++)
            owned.Add(std::make_unique<Counted>(alive));
        // Six objects become four. Replacing the first keeps the number at four, since one is
        // created and one deleted.
        owned.RemoveAt(0, 2);
        owned.SetAt(0, new Counted(alive));
        // Setting the pointer that is already there must not delete it.
        owned.SetAt(0, owned[0]);
        owned.RemoveValue(owned[1], true);
        // Three are left after RemoveValue. The detached one now belongs to the caller, and two
        // stay in the array.
        const std::unique_ptr<Counted> detached = owned.Detach(0);
        EXPECT_EQ(alive, 3);

        const std::unique_ptr<Counted> disowned(owned[0]);
        // While owning is off, removing only drops the pointer, which disowned has taken over.
        owned.SetOwning(false);
        owned.RemoveAt(0);
        owned.SetOwning(true);
        // The source must give up its pointer, or the last object would be deleted twice.
        KXOwnedPtrArray<Counted> moved = std::move(owned);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

TEST(NumberArrays, ReadListsAndGivePercentiles)
{
    Numbers numbers{9};
    // The old 9 is replaced, 10.6 is rounded to 11, x reads as 0, and the delimiter at the end
    // adds no element.
    numbers.InitFromList(L"40;10.6;x;30;", L";");
    EXPECT_EQ(numbers.GetList(L" "), L"40 11 0 30");
    // Only values above the third argument count. Above 10 there are 11, 30 and 40, with 30 in the
    // middle.
    EXPECT_EQ(numbers.GetPercentage(0.5, true, 10, -1), 30);
    // 11 itself is excluded now, and of 30 and 40 the half point falls on the upper one.
    EXPECT_EQ(numbers.GetPercentage(0.5, true, 11, -1), 40);
    EXPECT_EQ(numbers.GetPercentage(1, true, 0, -1), 40);
    // Without any value the last argument is returned.
    EXPECT_EQ(Numbers().GetPercentage(1, true, 0, -1), -1);
}

TEST(NumberArrays, FitWidthsToATotal)
{
    const auto fit = [](int target, AUTOSIZE_GROW_MODES grow, AUTOSIZE_SHRINK_MODES shrink,
                        const Numbers& locked = {}) {
        // Holds a value beforehand, which AutoSize must replace.
        Numbers result{1};
        // Succeeds also when the target can't be reached, as with everything locked.
        EXPECT_TRUE(Numbers({10, 20, 30}).AutoSize(target, result, grow, shrink, &locked));
        return result.GetList(L" ");
    };
    const auto proportional = AUTOSIZE_SHRINK_PROPORTIONAL;
    EXPECT_EQ(fit(100, AUTOSIZE_GROW_EQUAL, proportional), L"33 33 34");
    EXPECT_EQ(fit(90, AUTOSIZE_GROW_EQUAL, proportional), L"20 30 40");
    // The first width is locked, so the 11 to spare go to the others as 5 and 6.
    EXPECT_EQ(fit(71, AUTOSIZE_GROW_SPREAD, proportional, {0}), L"10 25 36");
    // With everything locked, the last width takes all that is to spare.
    EXPECT_EQ(fit(71, AUTOSIZE_GROW_SPREAD, proportional, {0, 1, 2}), L"10 20 41");
    EXPECT_EQ(fit(71, AUTOSIZE_GROW_LAST, proportional), L"10 20 41");
    EXPECT_EQ(fit(71, AUTOSIZE_GROW_NONE, proportional), L"10 20 30");
    // 20 is locked, which leaves 20 for the widths 10 and 30. In their ratio of 1 to 3 that makes
    // 5 and 15.
    EXPECT_EQ(fit(40, AUTOSIZE_GROW_NONE, proportional, {1}), L"5 20 15");
    EXPECT_EQ(fit(20, AUTOSIZE_GROW_NONE, proportional, {0, 1, 2}), L"10 20 30");
    // 15 must go. The 30 first drops to 20, level with its neighbour, and the two then share the
    // remaining 5.
    EXPECT_EQ(fit(45, AUTOSIZE_GROW_NONE, AUTOSIZE_SHRINK_LARGEST), L"10 17 18");
    // The locked 10 alone exceeds the target. The others stop at 0 and don't become negative.
    EXPECT_EQ(fit(5, AUTOSIZE_GROW_NONE, AUTOSIZE_SHRINK_LARGEST, {0}), L"10 0 0");
}

TEST(StringArrays, SplitLists)
{
    const auto split = [](const wchar_t* list, const wchar_t* delimiter, bool trim = false, bool nothing = true) {
        KXStringArray pieces{list};
        // The list is an element of the very array that is being refilled, so it has to survive
        // the clearing.
        pieces.InitFromList(pieces[0], delimiter, trim, nothing);
        // The count in front tells no pieces at all from a single empty one.
        return KXIntString(pieces.GetCount()) + L':' + pieces.GetList(L'|');
    };
    // Empty pieces at the start and in the middle are kept, but the delimiter at the end adds
    // none.
    EXPECT_EQ(split(L",a,,b,", L","), L"4:|a||b");
    EXPECT_EQ(split(L" a , b ", L",", true), L"2: a|b");
    EXPECT_EQ(split(L"a, ", L",", true), L"1:a");
    EXPECT_EQ(split(L" a ", L",", true), L"1: a ");
    // The delimiter counts only as a whole, so a lone \r stays in the text.
    EXPECT_EQ(split(L"a\r\nb\r", L"\r\n"), L"2:a|b\r");
    EXPECT_EQ(split(L"a,b", nullptr), L"1:a,b");
    // The last argument decides whether an empty list gives no piece or one empty piece.
    EXPECT_EQ(split(L"", L","), L"0:");
    EXPECT_EQ(split(L"", L",", false, false), L"1:");

    KXStringArray path;
    // The root's slash gives an empty first piece, while slashes at the end give none.
    path.InitFromPath(L"/a/b//");
    EXPECT_EQ(path.GetList(L'|'), L"|a|b");
    path.InitFromPath(L"/");
    EXPECT_TRUE(path.IsEmpty());
}

TEST(StringArrays, JoinAndSearch)
{
    KXStringArray strings{L"ab", L"", L"cde", L"AB"};
    bool cut = false;
    // Takes the first three strings and then lists them backwards. cut reports that the fourth was
    // left out.
    EXPECT_EQ(strings.GetList(L", ", true, 3, &cut), L"cde, , ab");
    EXPECT_TRUE(cut);
    EXPECT_EQ(strings.FindString(L"AB"), 3);
    EXPECT_EQ(strings.FindString(L"AB", false), 0);
    // With whole matching off, a part of a string is enough.
    EXPECT_EQ(strings.FindString(L"d", true, false), 2);

    int offset = 0;
    // Counts characters through all strings as if they were joined. "ab" holds 0 and 1 and the
    // empty string holds none, so 2 is the first character of "cde".
    EXPECT_EQ(strings.FindStringByOverallCharacterIndex(2, &offset), 2);
    EXPECT_EQ(offset, 0);
    // The strings have 7 characters in total, so 7 is just past the end.
    EXPECT_EQ(strings.FindStringByOverallCharacterIndex(7, &offset), -1);
    EXPECT_EQ(offset, -1);

    // Ignoring case, this removes "ab" and "AB". The text to look for is itself one of the removed
    // elements.
    strings.RemoveString(strings[0], false);
    EXPECT_EQ(strings.GetList(L'|'), L"|cde");
}

TEST(StringArrays, KeepTheFirstOfDuplicates)
{
    for (const int rounds : {1, 10})
    {
        KXStringArray strings;
        // Duplicates are found regardless of case and the first spelling stays. Seventy strings
        // must give the same result as seven.
        for (int round = 0; round < rounds; round++)
            strings.Append(KXStringArray{L"b", L"a", L"B", L"", L"A", L"c", L""});
        strings.RemoveDuplicates();
        EXPECT_EQ(strings.GetList(L'|'), L"b|a||c");
    }
}

TEST(StringArrays, LoadOnlyWhatWasSaved)
{
    KXStringArray strings{L"stale"};
    // Each field is the length of its text, a colon and the text. The second field gives the
    // number of strings, here 2, followed by "a" and the empty string.
    EXPECT_TRUE(strings.Load(L"(1:1)(1:2)(1:a)(0:)"));
    EXPECT_EQ(strings.GetList(L'|'), L"a|");
    // Announces two billion strings and brings one. Loading fails without making room for them and
    // keeps what was read.
    EXPECT_FALSE(strings.Load(L"(1:1)(10:2000000000)(1:a)"));
    EXPECT_EQ(strings.GetCount(), 1);
    // A first field other than 1 is refused, and the earlier content is gone.
    EXPECT_FALSE(strings.Load(L"(1:2)(1:1)(1:a)"));
    EXPECT_TRUE(strings.IsEmpty());
}

TEST(Maps, ActLikeStandardMapsWithAndWithoutBlocks)
{
    for (const bool useBlocks : {false, true})
    {
        std::mt19937 random(1);
        KXMap<int, int, KXString> map;
        map.SetUseBlockDataContainer(useBlocks, 1024);
        std::map<int, KXString> model;
        for (int step = 0; step < 5000; step++)
        {
            // Half of the keys are negative, so hashing must cope with those too.
            const int key = static_cast<int>(random() % 1000) - 500;
            if (random() % 3 == 0)
                ASSERT_EQ(map.RemoveKey(key), model.erase(key) == 1);
            else
                map.SetAt(key, model[key] = KXIntString(step));
        }
        ASSERT_EQ(map.GetCount(), std::ssize(model));
        for (const auto& [key, value] : map)
            EXPECT_EQ(model.extract(key).mapped(), value);
        EXPECT_TRUE(model.empty());
    }
}

TEST(Maps, IterateInTheOrderOfTheirChains)
{
    KXUniqueList<int> set;
    const auto order = [&] {
        Numbers keys;
        int key = 0;
        for (KXPOSITION position = set.GetStartPosition(); set.GetNextKey(position, key);)
            keys.Add(key);
        return keys.GetList(L" ");
    };
    EXPECT_EQ(order(), L"");
    // With 7 chains, 7 falls into chain 0, while 8, 1 and 106 share chain 1 in the order they were
    // added. The second 8 changes nothing.
    for (const int key : {8, 1, 7, 106, 8})
        set.Add(key);
    EXPECT_EQ(order(), L"7 8 1 106");
    // A request for 10 chains gives 15. 1 and 106 still share chain 1, but rebuilding has reversed
    // their order.
    set.SetHashSize(10, true);
    EXPECT_EQ(set.GetChainCount(), 15);
    EXPECT_EQ(order(), L"106 1 7 8");

    KXUniqueList<int> growing;
    std::map<int, int> countAtGrowth;
    for (int key = 1; key <= 300; key++)
    {
        growing.Add(key);
        // emplace keeps the first entry for a chain count, which is the key that caused the
        // growth. The table grows when the 17th, 65th and 257th keys arrive.
        countAtGrowth.emplace(growing.GetChainCount(), key);
    }
    EXPECT_EQ(countAtGrowth, (std::map<int, int>{{7, 1}, {31, 17}, {127, 65}, {511, 257}}));
}

TEST(Maps, CompareStringKeysAsAskedAndDeleteWhatTheyOwn)
{
    int alive = 0;
    {
        KXStringToOwnedPtrMap<KXString, false, Counted> folding;
        KXStringToOwnedPtrMap<KXString, true, Counted> exact;
        for (const wchar_t* key : {L"abc", L"ABC", L"x"})
        {
            // For the folding map, "ABC" is the same key as "abc", so the first object is deleted.
            // Two remain there and three in the exact map.
            folding.SetAt(key, new Counted(alive));
            exact.SetAt(key, new Counted(alive));
        }
        EXPECT_EQ(alive, 5);

        bool created = true;
        // The bucket keeps the first spelling of its key, and created is reset when the bucket was
        // there already.
        EXPECT_EQ(folding.GetBucket(L"aBc", created, true)->m_Key, L"abc");
        EXPECT_FALSE(created);
        // The last argument says whether a missing bucket may be created. Without it, the result
        // is null.
        EXPECT_EQ(exact.GetBucket(L"aBc", created, false), nullptr);
        EXPECT_NE(exact.GetBucket(L"aBc", created, true), nullptr);
        EXPECT_TRUE(created);

        EXPECT_TRUE(folding.RemoveKey(L"X"));
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 0);
}

TEST(BlockContainer, CarvesRetiresAndRewinds)
{
    CBlockDataContainer blocks(100, 30);
    char* first = static_cast<char*>(blocks.AddBinary("abc", 4));
    // A null source only reserves the bytes. They follow directly behind the first four, without
    // padding.
    EXPECT_EQ(blocks.AddBinary(nullptr, 76), first + 4);
    // 500 bytes don't fit into a block of 100, so they get a larger one.
    char* large = static_cast<char*>(blocks.AddBinary(std::string(500, 'x').data(), 500));
    // The first block has 20 bytes left, but it is not used any further.
    EXPECT_NE(blocks.AddBinary(nullptr, 1), first + 80);
    EXPECT_STREQ(first, "abc");

    // Emptying this way keeps the blocks for reuse. 101 bytes are too many for the first, so they
    // land at the start of the large one.
    blocks.Empty(false);
    EXPECT_EQ(blocks.AddBinary(nullptr, 101), large);
}

TEST(Pointers, DeleteOnlyWhatIsOwned)
{
    int alive = 0;
    Counted borrowed(alive);
    KXPtr<Counted> pointer(new Counted(alive));
    // Assigning the pointer it already holds must not delete the object.
    pointer.Assign(pointer.Get());
    KXPtr<Counted> moved = std::move(pointer);
    EXPECT_EQ(alive, 2);
    // Deletes the owned object and then only points to the local one, which Delete must leave
    // alone.
    moved.Assign(&borrowed, false);
    moved.Delete();
    EXPECT_EQ(alive, 1);
}

TEST(Pointers, ReleaseTheLastReferenceOnce)
{
    struct Shared : CReferenceCountedObject, Counted
    {
        using Counted::Counted;
        // Takes and drops a reference while the object is being destroyed. The count returns to
        // zero once more, and that must not start a second deletion.
        ~Shared() override { CReferenceCountedObjectSmartPtr<Shared> duringDestruction(this); }
    };

    int alive = 0;
    CReferenceCountedObjectSmartPtr<Shared> first = new Shared(alive);
    CReferenceCountedObjectSmartPtr<Shared> second = first;
    first = nullptr;
    // The only reference is replaced by itself, so the old one must not be released before the new
    // one is taken.
    second = second.Get();
    EXPECT_EQ(alive, 1);
    second = first;
    EXPECT_EQ(alive, 0);
}

TEST(Sorting, AgreesWithTheStandardSort)
{
    std::mt19937 random(1);
    Ascending ascending;
    for (const int count : {0, 1, 2, 5, 16, 17, 18, 100, 20'000})
    {
        // One distinct value makes all elements equal and three make long runs of equals, which
        // are hard on the partitioning of a quicksort.
        for (const int distinct : {1, 3, 1'000'000})
        {
            for (const bool useHelperThread : {false, true})
            {
                std::vector<int> values(count);
                std::generate(values.begin(), values.end(), [&] { return random() % distinct; });
                std::vector<int> expected = values;
                std::sort(expected.begin(), expected.end());
                KXQSort<int>().Sort(&ascending, values.data(), values.size(), useHelperThread);
                ASSERT_TRUE(values == expected) << count << " of " << distinct;
            }
        }
    }
}

TEST(Sorting, AHelperThreadTakesPartAndHasFinishedWhenTheSortReturns)
{
    // In reverse order the median of three is the middle value, so the first split is over after about one compare
    // per element and leaves two halves, each of which takes many times that.
    constexpr int kCount = 20'000;
    std::vector<int> values(kCount);
    std::iota(values.rbegin(), values.rend(), 0);
    // The first split takes about 20,000 compares, so by 40,000 it is over. Sorting the rest alone
    // would take many more.
    WaitsForAHelper compare(2 * kCount);
    KXQSort<int>().Sort(&compare, values.data(), values.size(), /*useHelperThread=*/true);
    EXPECT_TRUE(compare.GetHelped());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(Buffers, GrowExactlyWhileSmallAndRarelyWhenLarge)
{
    KXBuffer buffer(0);
    EXPECT_EQ(buffer.GetData(), nullptr);
    buffer.GetAppendBlock(10, true, 100);
    EXPECT_EQ(buffer.GetAllocated(), 100);
    // 10 bytes in use plus 200 make exactly 210. With the last argument false the block is only
    // reserved, and the size stays 10.
    buffer.GetAppendBlock(200, true, 100, false);
    EXPECT_EQ(buffer.GetAllocated(), 210);
    // A negative count is treated as 0 and returns the end of the content.
    EXPECT_EQ(buffer.GetAppendBlock(-3), buffer.GetData() + 10);
    // 10 plus this count would overflow, so null comes back and the content is kept.
    EXPECT_EQ(buffer.GetAppendBlock(INT64_MAX), nullptr);
    EXPECT_EQ(Text(buffer), std::string(10, '\0'));

    int growths = 0;
    while (buffer.GetSize() < 10'000'000)
    {
        const int64_t before = buffer.GetAllocated();
        buffer.GetAppendBlock(1000);
        growths += buffer.GetAllocated() != before;
    }
    // About 10,000 appends with fewer than 30 growths require the capacity to grow in proportion
    // to the size.
    EXPECT_LT(growths, 30);
}

TEST(Buffers, CopyRangesEvenFromThemselves)
{
    KXBuffer buffer = Bytes("0123456789");
    // -1 means up to the end, so "456789" remains, copied from the buffer into itself.
    EXPECT_TRUE(buffer.FromBuffer(buffer, -1, 4));
    EXPECT_TRUE(buffer.Append(buffer.GetData(), 6));
    // From "456789456789" this leaves "567894567", which is 9 bytes.
    EXPECT_TRUE(buffer.RemoveLeft(1) && buffer.RemoveRight(2));
    // Pads from 9 to 12 bytes. The second call finds the length aligned and adds nothing.
    buffer.PadForBlockAlign(4, '.');
    buffer.PadForBlockAlign(4, '!');
    // The letter has no ANSI form here and becomes a question mark. true appends the terminator as
    // well.
    buffer.AppendStringANSI(L"\u0416", true);
    EXPECT_EQ(Text(KXBuffer(buffer)), std::string("567894567...?") + '\0');

    // In order: a range that ends beyond the 10 bytes, an empty one, one that starts at the end,
    // one that starts past it, and a negative count other than -1.
    for (const auto& [count, offset] : {std::pair{7, 4}, {0, 0}, {-1, 10}, {1, 99}, {-2, 0}})
    {
        buffer = Bytes("stale");
        EXPECT_FALSE(buffer.FromBuffer(Bytes("0123456789"), count, offset));
        EXPECT_TRUE(buffer.IsEmpty());
    }
}

TEST(Buffers, SearchAndReadBitsWithinTheContent)
{
    const KXBuffer buffer = Bytes("\xAB\xCD\xEF\x01\xCD\xEF");
    const unsigned char pattern[] = {0xCD, 0xEF};
    // The third argument is where to start and the fourth which match to return. The second match
    // is at 4, from 5 on only one byte is left, and there is no match number 0.
    EXPECT_THAT((std::vector{buffer.Search(pattern, 2), buffer.Search(pattern, 2, -1, 2), buffer.Search(pattern, 2, 5),
                             buffer.Search(pattern, 2, 0, 0)}),
                ElementsAre(1, 4, -1, -1));
    // Bits are numbered from the highest of the first byte, so 8 bits from bit 4 join the halves B
    // and C. Of 40 bits only the last 32 remain, and a range beyond the 48 bits gives 0.
    EXPECT_THAT((std::vector{buffer.ReadBits(4, 8), buffer.ReadBits(8, 40), buffer.ReadBits(41, 8),
                             buffer.ReadBits(INT64_MAX, 8)}),
                ElementsAre(0xBC, 0xEF01CDEF, 0, 0));
}

TEST(PropertyMaps, KeepTypedValuesAsText)
{
    KXPropertyMap properties;
    properties.SetPropertyInt(L"Quality", 1);
    // Names ignore case, so this replaces the value, while the first spelling of the name stays.
    properties.SetPropertyInt64(L"QUALITY", -9'000'000'000);
    EXPECT_EQ(properties.DumpProperties(L"  ", L"\n"), L"  Quality: -9000000000\n");
    EXPECT_EQ(properties.GetPropertyIntN(L"quality"), -9'000'000'000);

    properties.SetPropertyDouble(L"Gain", -0.25);
    properties.SetPropertyPointer(L"Self", &properties);
    properties.SetProperty(L"Empty", L"");
    EXPECT_EQ(properties.GetPropertyDouble(L"Gain"), -0.25);
    EXPECT_EQ(properties.GetPropertyPointer(L"Self"), &properties);
    EXPECT_EQ(properties.GetProperty(L"Empty", L"default"), L"");
    // A property that exists but is empty reads as 0. The default is only for a missing one.
    EXPECT_EQ(properties.GetPropertyInt(L"Empty", 5), 0);
    EXPECT_EQ(properties.GetPropertyInt(L"Missing", INT_MIN), INT_MIN);

    for (const wchar_t* name : {L"quality", L"gain", L"self", L"empty"})
        properties.SetProperty(name, L"", true);
    EXPECT_TRUE(properties.IsEmpty());
}

TEST(PropertyMaps, AreEqualWithTheSameNamesAndValues)
{
    const auto holding = [](const wchar_t* name, const wchar_t* value) {
        KXPropertyMap properties;
        properties.SetProperty(name, value);
        return properties;
    };
    EXPECT_TRUE(holding(L"A", L"x").CompareProperties(holding(L"a", L"x")));
    EXPECT_FALSE(holding(L"A", L"x").CompareProperties(holding(L"A", L"X")));
    // A name that the other map lacks has the empty text there.
    EXPECT_TRUE(holding(L"A", L"").CompareProperties(holding(L"B", L"")));
    // The names differ and x is not the empty text, so the rule above doesn't help here.
    EXPECT_FALSE(holding(L"B", L"x").CompareProperties(holding(L"A", L"")));
    // Different numbers of properties are unequal, even if the extra one is empty.
    EXPECT_FALSE(KXPropertyMap().CompareProperties(holding(L"A", L"")));
    EXPECT_FALSE(holding(L"A", L"").CompareProperties(KXPropertyMap()));

    KXPropertyMap copy = holding(L"Old", L"1");
    // Copying replaces everything, so "Old" is gone. The copy from itself below must not clear the
    // map first.
    copy.CopyProperties(holding(L"New", L"2"));
    copy.CopyProperties(copy);
    EXPECT_EQ(copy.DumpProperties({}, {}), L"New: 2");
}
