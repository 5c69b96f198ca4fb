/*
 * Opens gzip streams and makes one-call decompressors; the stream openers return null on failure.
 */
#pragma once

#include "core/services/IKXZLib.h"

class ZLib final : public IKXZLib
{
public:
    IKXZLibStream* OpenGZipFile(const wchar_t* path) override;
    IKXZLibStream* OpenGZipMemory(const void* data, int bytes) override;
    IKXZLibDecompressor* CreateDecompressor() override;
};
