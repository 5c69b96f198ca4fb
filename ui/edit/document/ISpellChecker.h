#pragma once

// An outside component that an edit control can be given.
class ISpellChecker
{
public:
    virtual ~ISpellChecker() = default;

    // Not 0 when the word is spelt right. `suggestions`, unless null, holds a string of KXCom::SysAllocString, which
    // is replaced by a saved KXStringArray. `add` enters the word in the dictionary, and `byUser` is set when the user
    // asked.
    virtual int CheckWord(const wchar_t* word, wchar_t** suggestions, int add, int byUser) = 0;
};

class ISpellCheckerCallback
{
public:
    virtual void SpellChecker_LoadFinished(ISpellChecker* checker, bool success) = 0;

protected:
    ~ISpellCheckerCallback() = default;
};
