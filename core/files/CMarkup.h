#pragma once

#include "core/text/KXString.h"

#include <memory>

// An XML document with a cursor: a level, and at that level a current element or the place before the first.
// It may have several top-level elements, and reads back every text that it writes.
class CMarkup
{
public:
    CMarkup();

    // A text that is not well-formed gives an empty document.
    explicit CMarkup(const wchar_t* text);
    ~CMarkup();

    // Moves to the next element of that name at this level; stays when there is none.
    bool FindElem(const wchar_t* name);
    bool IntoElem();
    bool OutOfElem();

    // Of the current element; empty when absent.
    KXString GetAttrib(const wchar_t* name) const;
    KXString GetData() const;

    // Adds an element after the current one, or else at the end of the level, and makes it current.
    bool AddElem(const wchar_t* name, const wchar_t* data = nullptr);
    bool SetAttrib(const wchar_t* name, const wchar_t* value);

    KXString GetDoc() const;

private:
    struct State;
    std::unique_ptr<State> m_pState;
};
