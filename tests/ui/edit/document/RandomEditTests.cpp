/*
 * Makes random edits in a field and, in parallel, in a simple model of letters with bold and
 * italic bits, then compares the two after every step. The stored markup is parsed back into
 * letters, so different markup for the same appearance counts as equal. Each edit first picks a
 * selection at element boundaries, updates the model, and then drives the field. One model is kept
 * per position in the field's history, which lets an undo be checked as well.
 */
#include "tests/ui/edit/document/DocumentTest.h"

#include "ui/edit/document/KXEditCtrlTagStack.h"

#include <random>

namespace
{

using namespace test;

// The test ends by undoing back to the starting text, so the history has to hold every state these
// edits record.
constexpr int kEdits = 300;
constexpr int kBold = 1;
constexpr int kItalic = 2;

struct Letter
{
    bool operator==(const Letter&) const = default;

    wchar_t character;
    int attributes;
};
using Model = std::vector<Letter>;

// GoogleTest finds this by its name and prints a bold a as "a1" when two models differ.
void PrintTo(const Letter& letter, std::ostream* stream)
{
    *stream << static_cast<char>(letter.character) << letter.attributes;
}

int GetAttributes(const KXEditCtrlTagStack& stack)
{
    return (stack.Find(L"b") >= 0 ? kBold : 0) | (stack.Find(L"i") >= 0 ? kItalic : 0);
}

// A place between two elements.
struct Boundary
{
    int offset;
    int lettersBefore;
    int attributes;
};

// Parses a stored text one element at a time and notes every place where a selection may begin or
// end. It also expects sound markup: no closing tag without its opening one, and nothing left open
// at the end.
struct Reading
{
    explicit Reading(const KXString& text)
    {
        KXEditCtrlTagStack stack(nullptr);
        for (int index = 0; text[index];)
        {
            wchar_t display = 0;
            KXEditCtrlTagStackChange change;
            stack.Parse(text, index, display, change);
            EXPECT_NE(change.m_nKind, KXEditCtrlTagStackChange::CHANGE_UNMATCHED) << text;
            // A tag that displays nothing leaves this at 0. It adds no letter, but still a
            // boundary with its own attributes.
            if (display)
                letters.push_back({display, GetAttributes(stack)});
            boundaries.push_back({index, static_cast<int>(letters.size()), GetAttributes(stack)});
        }
        EXPECT_TRUE(stack.m_aryOpenTags.IsEmpty()) << text;
    }

    // -1 inside an element.
    int CountLettersBefore(const KXEditCtrlPosition& position) const
    {
        for (const Boundary& boundary : boundaries)
        {
            if (boundary.offset == position.m_nOffset)
                return boundary.lettersBefore;
        }
        return -1;
    }

    Model letters;
    // The place before the first element is there from the start, so even an empty text offers one
    // to pick.
    std::vector<Boundary> boundaries{{0, 0, 0}};
};

class RandomEdits : public DocumentTest, public testing::WithParamInterface<int>
{
protected:
    int Pick(size_t count) { return static_cast<int>(m_Random() % count); }

    void SelectAtRandom()
    {
        const std::vector<Boundary> boundaries = Reading(GetStored()).boundaries;
        const int first = Pick(boundaries.size());
        // One time in three this is a caret, one in six it may reach to the end of the text, and
        // otherwise it spans at most six elements.
        const int reach = Pick(3) == 0 ? 0 : Pick(4) == 0 ? 1000 : 6;
        m_From = boundaries[first];
        m_To = boundaries[first + Pick(std::min<size_t>(reach + 1, boundaries.size() - first))];
        if (Pick(2))
            Select(At(m_From.offset), At(m_To.offset));
        else
            Select(At(m_To.offset), At(m_From.offset));
    }

    bool GetIsSelected() const { return m_From.offset != m_To.offset; }
    bool GetIsAllSelected() const { return m_From.offset == 0 && m_To.offset == GetStored().GetLength(); }
    void Erase() { m_Model.erase(m_Model.begin() + m_From.lettersBefore, m_Model.begin() + m_To.lettersBefore); }

    void Insert()
    {
        // Typed text takes on the attributes of the first letter it replaces. With no letter
        // replaced, or with everything selected, those at the start of the selection count. They
        // have to be read before Erase removes the letter.
        const bool replacesLetters = m_From.lettersBefore < m_To.lettersBefore && !GetIsAllSelected();
        const int attributes = replacesLetters ? m_Model[m_From.lettersBefore].attributes : m_From.attributes;
        Erase();
        m_To = m_From;

        constexpr std::wstring_view kAlphabet = L"abir /<>&;\"\n";
        KXString text;
        for (int count = 1 + Pick(12); count > 0; count--)
        {
            text += kAlphabet[Pick(kAlphabet.size())];
            m_Model.insert(m_Model.begin() + m_To.lettersBefore++, {text[text.GetLength() - 1], attributes});
        }
        m_From = m_To;
        m_pField->InsertString(text);
    }

    void Delete(int key)
    {
        // With only a caret the key takes the neighbouring letter, if there is one. A selection
        // that covers nothing but tags removes no letter.
        if (!GetIsSelected() && key == kKeyBackspace && m_From.lettersBefore > 0)
            m_From.lettersBefore--;
        else if (!GetIsSelected() && key != kKeyBackspace && m_To.lettersBefore < std::ssize(m_Model))
            m_To.lettersBefore++;
        Erase();
        m_To = m_From;
        Press(key);
    }

    void Toggle(int attribute)
    {
        // The start of the selection decides for all of it: if it is not bold, every letter
        // becomes bold, so an italic 2 turns into 3. If it is bold, every letter loses the bit.
        for (int index = m_From.lettersBefore; index < m_To.lettersBefore; index++)
            m_Model[index].attributes = (m_Model[index].attributes & ~attribute) | (~m_From.attributes & attribute);
        attribute == kBold ? m_pField->Bold() : m_pField->Italic();
    }

    void Edit()
    {
        SelectAtRandom();
        const int choice = Pick(7);
        if (choice < 3)
            Insert();
        else if (choice < 5)
            Delete(choice == 3 ? kKeyBackspace : kKeyForwardDelete);
        else
            Toggle(choice == 5 ? kBold : kItalic);

        const Reading reading(GetStored());
        EXPECT_EQ(reading.CountLettersBefore(m_pField->m_Selection.GetEarlier()), m_From.lettersBefore);
        EXPECT_EQ(reading.CountLettersBefore(m_pField->m_Selection.GetLater()), m_To.lettersBefore);

        // Typing over everything records the empty text on its way.
        m_Past.resize(m_pField->m_History.GetPosition() + 1);
        m_Past.back() = m_Model;
    }

    void Undo()
    {
        m_pField->Undo();
        // The starting state stays, as the field has nothing to undo there either.
        if (m_Past.size() > 1)
            m_Past.pop_back();
        m_Model = m_Past.back();
    }

    std::mt19937 m_Random{static_cast<unsigned>(GetParam())};
    Model m_Model;
    std::vector<Model> m_Past;
    Boundary m_From{};
    Boundary m_To{};
};

TEST_P(RandomEdits, AgreeWithAModelAndCanAllBeUndone)
{
    const KXString start = L"one <b>two <i>&amp;</i></b><br />three";
    m_pField->m_bRich = m_pField->m_bMultiLine = true;
    Set(start);
    m_Model = Reading(start).letters;
    m_Past = {m_Model};

    // Stops at the first failure, since field and model would differ in every later step too.
    for (int step = 0; step < kEdits && !HasFailure(); step++)
    {
        SCOPED_TRACE("step " + std::to_string(step) + " from " + GetStored().ToUTF8());
        Pick(8) == 0 ? Undo() : Edit();
        EXPECT_EQ(Reading(GetStored()).letters, m_Model) << Get();
    }

    // A new edit drops whatever could still be redone, so the text read next is the newest state
    // and redoing everything must lead back to it.
    m_pField->InsertString(L".");
    const KXString end = GetStored();
    while (m_pField->m_History.GetCanUndo())
        m_pField->Undo();
    EXPECT_EQ(GetStored(), start);
    while (m_pField->m_History.GetCanRedo())
        m_pField->Redo();
    EXPECT_EQ(GetStored(), end);
}

INSTANTIATE_TEST_SUITE_P(EditDocument, RandomEdits, testing::Range(1, 7));

} // namespace
