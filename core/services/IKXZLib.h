#pragma once

class IKXZLibStream
{
public:
    virtual ~IKXZLibStream() = default;

    // The number of bytes decompressed; 0 at the end, negative when the data is damaged, cut short or no gzip.
    virtual int Read(void* buffer, int bytes) = 0;
};

class IKXZLibDecompressor
{
public:
    virtual ~IKXZLibDecompressor() = default;

    // Inflates a whole zlib stream. `outputBytes` is the room on entry and what was produced on success.
    virtual bool Decompress(const void* input, int inputBytes, void* output, int* outputBytes) = 0;
};

// The caller deletes this and whatever it creates.
class IKXZLib
{
public:
    virtual ~IKXZLib() = default;

    // Null when the source cannot be opened. A block of memory must outlive its stream.
    virtual IKXZLibStream* OpenGZipFile(const wchar_t* path) = 0;
    virtual IKXZLibStream* OpenGZipMemory(const void* data, int bytes) = 0;

    virtual IKXZLibDecompressor* CreateDecompressor() = 0;
};
