#pragma once

// The kinds of item in an "ilst", by how they store their value. TagItems.h has the class of each item code.

#include "mp4/base/CContainerAtom.h"
#include "mp4/metadata/CTagDataAtom.h"

// One tag. Its value is in its first "data" child, and travels as text.
class CTagAtomBase : public CPlainContainerAtom
{
public:
    using CPlainContainerAtom::CPlainContainerAtom;

    // False when there is no value.
    virtual bool Get(KXString&) const { return false; }
    // False, with nothing changed, when the text is refused or is the value already.
    virtual bool Set(const KXString&) { return false; }
    // The value of the item from then on: the first "data" child, made when there is none, and the only one.
    void Set(ByteVector payload, uint32_t dataType);

protected:
    CTagDataAtom* GetDataAtom() const { return FindChild<CTagDataAtom>("data"_4cc); }
    // A set must replace them all, even where the first is the new value already.
    bool GetHasSeveralValues() const;
    // Empty without a "data" child.
    const ByteVector& GetPayload() const;
    // Empty without a value.
    KXString GetText() const;
};

// Text, cut after the last whole character within the limit. Get empties the text when there is none.
class CStringTagAtomBase : public CTagAtomBase
{
public:
    static constexpr size_t kTextLimitBytes = 255;

    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    bool Get(KXString& text) const override;
    bool Set(const KXString& text) override;

protected:
    virtual bool GetHasTextLimit() const { return true; }
};

class CUnlimitedTextItem : public CStringTagAtomBase
{
public:
    using CStringTagAtomBase::CStringTagAtomBase;

protected:
    bool GetHasTextLimit() const override { return false; }
};

class CReadOnlyTextItem : public CStringTagAtomBase
{
public:
    using CStringTagAtomBase::CStringTagAtomBase;
    using CStringTagAtomBase::Set;

    bool Set(const KXString&) override { return false; }
};

// Text in which a genre number, "(17)", reads as the genre's name.
class CGenreTextItem : public CStringTagAtomBase
{
public:
    using CStringTagAtomBase::CStringTagAtomBase;

    bool Get(KXString& text) const override;
};

// One of g_aryID3v1Genres, spelled exactly.
class CGenreNumberItem : public CTagAtomBase
{
public:
    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    bool Get(KXString& text) const override;
    bool Set(const KXString& text) override;
};

// "3" or "3/12". Setting a number alone keeps the stored count.
class CNumberAndCountItem : public CTagAtomBase
{
public:
    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    bool Get(KXString& text) const override;
    bool Set(const KXString& text) override;

private:
    uint16_t GetField(size_t offset) const;
};

// How an item stores a number: in how many bytes, which values read as one, and what it makes of a value that is set.
struct NumberRule
{
    static constexpr int kRefused = -1;

    size_t width;
    uint16_t lowest;
    uint16_t highest;
    int (*store)(int value); // Gets the low `width` bytes; may answer kRefused.
};

class CNumberItemBase : public CTagAtomBase
{
public:
    static const NumberRule kByte, kNonZeroWord, kFlag, kRaisedFlag, kRating;

    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    bool Get(KXString& text) const override;
    bool Set(const KXString& text) override;

protected:
    virtual const NumberRule& GetRule() const = 0;
};

template <const NumberRule& Rule>
class CNumberItem : public CNumberItemBase
{
public:
    using CNumberItemBase::CNumberItemBase;

protected:
    const NumberRule& GetRule() const override { return Rule; }
};

// A picture. Set takes the path of a file; Get writes a temporary one, which is the caller's to delete.
class CImageItem : public CTagAtomBase
{
public:
    using CTagAtomBase::CTagAtomBase;
    using CTagAtomBase::Set;

    bool Get(KXString& path) const override;
    bool Set(const KXString& path) override;
};
