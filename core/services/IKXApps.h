#pragma once

// What the entry points of the image, player and television libraries give. Every module that loads one of them
// initialises it once and uninitialises it once.

#include "core/services/Positions.h"
#include "core/services/Services.h"

class IKXLibraryApp
{
public:
    virtual void Initialize(bool flag) = 0;
    virtual void Uninitialize(bool flag) = 0;

protected:
    ~IKXLibraryApp() = default;
};

// From "GetKXImageAppDLL".
class IKXImageApp : public IKXLibraryApp
{
public:
    virtual IKXImage* CreateImage() = 0;
    KX_UNUSED_POSITIONS(3, 4, 5, 6);
    virtual IFontManager* GetFontManager() = 0;
    virtual IKXImageCache* GetImageCache() = 0;

protected:
    ~IKXImageApp() = default;
};

// From "GetKXPlayerDLL". The caller deletes what it creates; an unknown type of processor gives null.
class IKXPlayerApp : public IKXLibraryApp
{
public:
    KX_UNUSED_POSITIONS(2, 3, 4);
    virtual IKXAudioPlayerInputProcessor* CreateInputProcessor(int type, IKXAudioPlayerDSPCore* core) = 0;
    virtual IKXAudioPlayerFormatConverter* CreateFormatConverter() = 0;

protected:
    ~IKXPlayerApp() = default;
};

// From "GetKXTelevisionDLL".
class IKXTelevisionApp : public IKXLibraryApp
{
protected:
    ~IKXTelevisionApp() = default;
};
