#pragma once

#include "core/containers/KXMap.h"
#include "core/threads/KXLock.h"
#include "mp4/base/CContainerAtom.h"

struct NameAndType
{
    KXString m_strName;
    uint32_t m_nType = 0; // One of TAG_DATA_TYPES.
};

// "keys": the names of the items in the neighbouring "ilst".
class MetadataItemKeysAtom : public CFullAtom
{
public:
    struct ItemKey
    {
        uint32_t nameSpace;
        ByteVector name;
    };

    using KeyMap = KXStringMap<KXString, true, NameAndType>;

    // Between the host's field names ("tags") and QuickTime's keys (MDTA) or the item codes (UDTA).
    // Empty before IntializeKeyMaps, and constant after it.
    static KeyMap s_mapKeyToTagMDTA;
    static KeyMap s_mapTagToKeyMDTA;
    static KeyMap s_mapKeyToTagUDTA;
    static KeyMap s_mapTagToKeyUDTA;

    // From any thread, any number of times. Reading a "keys" atom calls it.
    static void IntializeKeyMaps();

    // The list ends at an entry that does not fit, whose bytes are kept.
    explicit MetadataItemKeysAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    void AppendRoot(const CAtom*) override {}

    const std::vector<ItemKey>& GetKeys() const { return m_aryKeys; }

private:
    static std::atomic<bool> s_bMapsInitialized;
    static KXLock m_lockStaticInit;

    std::vector<ItemKey> m_aryKeys;
    // Of a list that ended at an entry that does not fit; 0 for one that was read whole.
    uint32_t m_nDeclaredCount = 0;
    // A body too short for the count gets none, which would push its bytes into the next read: they stay as they are.
    bool m_bCounted = false;
};
