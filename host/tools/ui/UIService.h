#pragma once

#include "host/tools/ui/FocusService.h"
#include "host/tools/ui/WindowRegistry.h"
#include "platform/Application.h"

// Sees every event of the platform, whoever runs the loop. Making it does not connect to the display.
class UIService final : public IKXUI, private IKXMessagePump, private IKXDisplayScaler, private platform::EventFilter
{
public:
    UIService();
    ~UIService() override;

    IKXMessagePump* GetMessagePump(bool) override { return this; }
    IKXFocusService* GetFocusService(bool) override { return &m_Focus; }
    IKXWindowRegistry* GetWindowRegistry(bool) override { return &m_Registry; }
    IKXDisplayScaler* GetDisplayScaler(bool) override { return this; }

private:
    void Quit() override;
    bool PumpMessage(KXMsg& message) override;

    double GetScale() override;
    int Scale(int value, int mode) override;
    KXRect RectFromPlatform(const CGRect& rect, ECoordinateModes) override;
    KXPoint PointFromPlatform(const CGPoint& point, ECoordinateModes) override { return {point.x, point.y}; }
    CGRect RectToPlatform(const KXRect& rect, ECoordinateModes) override;
    CGPoint PointToPlatform(const KXPoint& point, ECoordinateModes) override { return {point.x, point.y}; }

    bool FilterEvent(const platform::Event& event) override;
    bool OfferKey(const platform::Event& event);
    static void RecordScreenSaver();

    WindowRegistry m_Registry;
    FocusService m_Focus{m_Registry};
    // That of the innermost pump, until its event has come.
    KXMsg* m_pAwaitedMessage = nullptr;
};
