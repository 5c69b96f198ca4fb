#pragma once

// Named locks, shared by all threads and processes of the user. A process that dies gives up its locks.
class IGlobalLockManager
{
public:
    // Waits at most the given time, without limit when it is negative. The holding thread may lock again. False leaves
    // ETIMEDOUT in errno when another holds the lock, else the reason why there is no lock to take.
    virtual bool Lock(const wchar_t* name, int milliseconds, int flag) = 0;
    virtual bool Unlock(const wchar_t* name) = 0;

protected:
    ~IGlobalLockManager() = default;
};
