#pragma once

class KXString;

// Finds runs of characters of one kind. Where there is no run, the position and `out` stay as they are.
class KXStringGetLeadingCharacters
{
public:
    virtual ~KXStringGetLeadingCharacters() = default;
    virtual bool GetCharacterMatches(const wchar_t* character, int indexInRun) const = 0;

    // The run that starts at the position, which moves behind it.
    bool GetLeading(const wchar_t* text, int& position, KXString& out) const;
    // The run around the position, which moves to its start.
    bool GetContaining(const wchar_t* text, int& position, KXString& out) const;

private:
    int GetRunEnd(const wchar_t* text, int start) const;
};

class KXStringLeadingWhitespaceCharacters final : public KXStringGetLeadingCharacters
{
public:
    bool GetCharacterMatches(const wchar_t* character, int indexInRun) const override;
};

class KXStringLeadingAlphaCharacters final : public KXStringGetLeadingCharacters
{
public:
    bool GetCharacterMatches(const wchar_t* character, int indexInRun) const override;
};

// Letters, and the apostrophes and hyphens that join them.
class KXStringLeadingWordCharacters final : public KXStringGetLeadingCharacters
{
public:
    bool GetCharacterMatches(const wchar_t* character, int indexInRun) const override;
};

class KXStringLeadingDigitCharacters final : public KXStringGetLeadingCharacters
{
public:
    bool GetCharacterMatches(const wchar_t* character, int indexInRun) const override;
};
