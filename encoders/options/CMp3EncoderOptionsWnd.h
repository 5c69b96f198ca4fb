#pragma once

#include "encoders/Mp3Settings.h"
#include "encoders/options/KXEncoderOptionsWnd.h"
#include "ui/controls/KXRadioArray.h"

// LAME's command line: composed from a VBR preset or from a bit rate, or typed.
class CMp3EncoderOptionsWnd : public KXEncoderOptionsWnd
{
public:
    KX_WINDOW_CLASS(CMp3EncoderOptionsWnd, KXEncoderOptionsWnd)

    // Normalises the encoder's settings, whatever becomes of the window.
    explicit CMp3EncoderOptionsWnd(KXEncoderBase* encoder);

    void OnOK() override;
    void OnInitializeFixedSize(CLayoutHelper& layout) override;
    int GetFixedWidth() const override;
    // Both answer true.
    virtual bool OnModeChanged() { return UpdateUI(); }
    virtual bool OnControlChanged() { return UpdateUI(); }

    // Both work without a page too.
    CLameVBRQuality GetVBRQuality() const;
    int GetBitrate() const;

private:
    // The mode and, for a bit rate, the choices that give the stored command line.
    struct ShownLine
    {
        int mode;
        int bitrate = 0;
        bool constant = false;
    };

    ShownLine GetShownLine() const;
    void AddVBRControls(CLayoutHelper& layout);
    void AddBitrateControls(CLayoutHelper& layout, const ShownLine& shown);
    void AddCustomControls(CLayoutHelper& layout);
    // Always true.
    bool UpdateUI();

    // The settings that the constructor tidies, as they were before.
    KXString m_strStoredMode;
    KXString m_strStoredBitrate;
    KXString m_strStoredForceCBR;

    KXRadioArray m_aryModeRadios{this};
    KXTypedWndPtr<KXComboBox> m_pComboVBRQuality;
    KXTypedWndPtr<KXComboBox> m_pComboBitrate;
    KXTypedWndPtr<KXCheckbox> m_pCheckForceCBR;
    KXTypedWndPtr<KXEditCtrl> m_pEditCommandLine;
};
