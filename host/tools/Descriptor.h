#pragma once

#include <unistd.h>
#include <utility>

// Owns a file descriptor; a negative one is none.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1) : m_nDescriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_nDescriptor(std::exchange(other.m_nDescriptor, -1)) {}
    ~Descriptor() { Close(); }

    Descriptor& operator=(Descriptor other) noexcept
    {
        std::swap(m_nDescriptor, other.m_nDescriptor);
        return *this;
    }

    explicit operator bool() const { return m_nDescriptor >= 0; }
    int Get() const { return m_nDescriptor; }

    // False when the system reports that written bytes were lost.
    bool Close() { return m_nDescriptor < 0 || close(std::exchange(m_nDescriptor, -1)) == 0; }

private:
    int m_nDescriptor;
};
