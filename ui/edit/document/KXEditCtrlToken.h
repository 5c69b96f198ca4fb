#pragma once

#include "core/containers/KXArray.h"
#include "core/containers/KXMap.h"
#include "ui/edit/document/KXEditCtrlTextDrawPiece.h"

class KXEditCtrlTextDrawer;

// A run of an edit control's text, which knows how to turn itself into draw pieces.
class KXEditCtrlToken
{
public:
    explicit KXEditCtrlToken(KXEditCtrlData* owner) : m_pOwner(owner) {}
    virtual ~KXEditCtrlToken() = default;

    virtual const char* GetObjectName() const { return "KXEditCtrlToken"; }
    virtual bool GetObjectDerivedFrom(const char* name) const;

    virtual bool SetToken(const KXString& text) = 0;
    virtual KXString GetToken() const = 0;
    virtual bool GetIsEmpty() const { return GetToken().IsEmpty(); }
    // The length in the offsets that positions use, so with the markup.
    virtual int GetTokenDisplayCharacters() const { return GetToken().GetLength(); }
    // Appends measured pieces and the formats they point to, and counts the display characters.
    virtual bool GetDrawPieces(KXEditCtrlTextDrawer* drawer, KXPointerArray<KXEditCtrlTextDrawPiece>& pieces,
                               KXOwnedPtrArray<KXEditCtrlTextDrawFormat>& formats, int& counter) = 0;
    virtual void SetWizardItem(bool) {}
    virtual bool GetIsWizardItem() const { return false; }
    // The caller owns the copy.
    virtual KXEditCtrlToken* CreateCopy() const = 0;

    // These three are as of the last paint. The cache tells, by a word's start, whether it is misspelt.
    int m_nSelectionStart = 0;
    int m_nSelectionEnd = 0;
    KXMap<int, int, bool, bool, true> m_mapSpellCache;

protected:
    KXEditCtrlData* m_pOwner;
};

// Internal text while its owner is in rich mode, plain text otherwise.
class KXEditCtrlTextToken : public KXEditCtrlToken
{
public:
    KXEditCtrlTextToken(KXEditCtrlData* owner, const KXString& text) : KXEditCtrlToken(owner), m_strText(text) {}

    const char* GetObjectName() const override { return "KXEditCtrlTextToken"; }
    bool GetObjectDerivedFrom(const char* name) const override;

    bool SetToken(const KXString& text) override;
    KXString GetToken() const override { return m_strText; }
    bool GetIsEmpty() const override { return m_strText.IsEmpty(); }
    bool GetDrawPieces(KXEditCtrlTextDrawer* drawer, KXPointerArray<KXEditCtrlTextDrawPiece>& pieces,
                       KXOwnedPtrArray<KXEditCtrlTextDrawFormat>& formats, int& counter) override;
    KXEditCtrlToken* CreateCopy() const override;

private:
    KXString m_strText;
};
