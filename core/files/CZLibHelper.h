#pragma once

#include <atomic>
#include <memory>

class IKXZLib;
class KXBuffer;
class KXString;

// Gzip decompression through the host's zlib object. Cut or damaged data is a failure.
class CZLibHelper
{
public:
    CZLibHelper();
    ~CZLibHelper();

    // Data that decompresses to nothing gives false too. `data` must not lie inside `out`.
    bool DecompressGZipBuffer(KXBuffer& out, const unsigned char* data, int length);

    // An empty destination means the source itself. The destination changes only on success.
    bool DecompressFile(const KXString& source, const KXString& destination, const std::atomic<bool>* cancel);

private:
    std::unique_ptr<IKXZLib> m_pZLib;
};
