#pragma once

#include "mp4/base/CContainerAtom.h"

// "elst": which stretches of a track's media are played, and when.
class CELSTAtom : public CFullAtom
{
public:
    struct Edit
    {
        uint64_t duration; // In the movie's time scale.
        int64_t mediaTime; // In the media's; -1 for a pause.
        uint16_t rateInteger;
        uint16_t rateFraction;

        bool GetIsPlain() const { return mediaTime == 0 && rateInteger == 1 && rateFraction == 0; }
    };

    explicit CELSTAtom(CAtomBody& body);

    std::unique_ptr<CAtom> Copy(CAtom* parent) const override { return CopyOf(*this, parent); }
    uint64_t RecomputeSize() override;
    void Put(CGeneralReader& out) const override;
    void Print(int detail, int indent, FILE* file) const override;
    // Only lists of one plain edit merge.
    void AppendRoot(const CAtom* other) override;

    const std::vector<Edit>& GetEdits() const { return m_aryEdits; }

private:
    uint32_t GetEditBytes() const { return 2 * GetTimeBytes() + 2 * sizeof(uint16_t); }

    std::vector<Edit> m_aryEdits;
};

using CEDTSAtom = CLabelledAtom<"EDTS">;
