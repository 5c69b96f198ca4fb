#pragma once

class IKXReader;
class KXBuffer;

// Whole reads and writes on a host stream, with 64-bit counts. Every bool is false unless all of it was done.

// Leaves a stream that is already there alone, so that one that cannot seek can still be read in order.
bool SeekTo(IKXReader& stream, long long position);

// The number of bytes read: fewer at the end of the stream and on an error.
long long ReadUpTo(IKXReader& stream, void* bytes, long long count);

// Replaces the buffer's content by the next `count` bytes.
bool ReadBuffer(IKXReader& stream, KXBuffer& buffer, long long count);

bool ReadAt(IKXReader& stream, long long position, void* bytes, long long count);
bool WriteAll(IKXReader& stream, const void* bytes, long long count);
bool WriteAt(IKXReader& stream, long long position, const void* bytes, long long count);
bool WriteZerosAt(IKXReader& stream, long long position, long long count);

// Copies a range of the stream to another place in it, in bounded memory. The two may overlap.
bool MoveRange(IKXReader& stream, long long from, long long to, long long count);

// Copies a range of one stream into another, or to another place in the same one, in bounded memory. A read that falls
// short sets errno to EIO.
bool CopyRange(IKXReader& from, long long fromPosition, IKXReader& to, long long toPosition, long long count);

// Puts the stream back where it was when the scope ends.
class CStreamPositionKeeper
{
public:
    explicit CStreamPositionKeeper(IKXReader& stream);
    ~CStreamPositionKeeper();
    CStreamPositionKeeper(const CStreamPositionKeeper&) = delete;
    CStreamPositionKeeper& operator=(const CStreamPositionKeeper&) = delete;

private:
    IKXReader& m_Stream;
    long long m_nPosition;
};
