#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Turns buffers of any length into runs of whole blocks: samples, frames or packets. Only a block that two buffers
// share is copied.
class CBlockAssembler
{
public:
    // Drops what is held. A block has at least one byte.
    void Reset(size_t blockBytes)
    {
        m_nBlockBytes = blockBytes;
        m_aryRest.clear();
    }

    // Calls `bool consume(uint8_t* blocks, size_t count)` for every run, and stops when it answers false.
    template <class Consume>
    bool Feed(std::span<uint8_t> data, Consume consume)
    {
        if (!m_aryRest.empty())
        {
            const size_t missing = m_nBlockBytes - m_aryRest.size();
            const auto head = data.size() < missing ? data : data.first(missing);
            m_aryRest.insert(m_aryRest.end(), head.begin(), head.end());
            if (head.size() < missing)
                return true;

            data = data.subspan(missing);
            const bool consumed = consume(m_aryRest.data(), size_t{1});
            m_aryRest.clear();
            if (!consumed)
                return false;
        }

        const size_t count = data.size() / m_nBlockBytes;
        if (count > 0 && !consume(data.data(), count))
            return false;
        data = data.subspan(count * m_nBlockBytes);
        m_aryRest.assign(data.begin(), data.end());
        return true;
    }

    // The incomplete block that waits for the next buffer.
    std::span<uint8_t> GetRest() { return m_aryRest; }
    size_t GetBlockBytes() const { return m_nBlockBytes; }

private:
    size_t m_nBlockBytes = 1;
    std::vector<uint8_t> m_aryRest;
};
