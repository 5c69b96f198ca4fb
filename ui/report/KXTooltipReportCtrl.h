#pragma once

#include "ui/controls/ITooltipGetInfo.h"
#include "ui/report/KXReportCtrl.h"

class KXReportCtrlTooltip;

// Adds two tooltips: one that a derived control fills, and one that completes a text that is cut off.
// A key holds the item's address and the column.
class KXTooltipReportCtrl : public KXReportCtrl
{
public:
    KXTooltipReportCtrl();
    ~KXTooltipReportCtrl() override;

    // Both are on from the start.
    void EnableTooltips(bool enable);
    void EnableTruncationTooltips(bool enable);
    // Null for none, and for one that has been deleted.
    KXReportCtrlItem* GetTooltipItem(const KXTooltipKey& key) const;

    // Whether the cell's text is cut off. Setting `isList` shows each of its entries, between ";", on its own line.
    virtual bool GetShowTruncationTooltip(KXReportCtrlItem* item, int column, bool& isList, KXRect* screenRect);
    // As in ITooltipGetInfo.
    virtual bool GetTooltipInfo(KXTooltipKey, KXString& /*text*/, KXPtr<IKXImage>&, bool& /*useThread*/)
    {
        return false;
    }
    virtual bool GetTooltipInfoThread(KXTooltipKey, KXString& /*text*/, KXPtr<IKXImage>&) { return false; }
    virtual int GetTooltipDelayMS(KXTooltipKey) { return -1; }

    void HideTooltip() override;
    void AppendDataChangeFlag(int flags) override;
    void OnInitialize() override;
    void OnTerminate() override;
    void OnMouseMove(KXPoint point) override;
    void OnLButtonDown(KXPoint point) override;

private:
    std::unique_ptr<KXReportCtrlTooltip> m_pMainTooltip;
    std::unique_ptr<KXReportCtrlTooltip> m_pTruncationTooltip;
};
