#pragma once

#include "core/services/Positions.h"
#include "core/text/KXString.h"

#include <cstdint>

// A block of bytes that stays in the hands of the module that owns it.
class IKXDllBuffer
{
public:
    // The size stays as it was when memory runs out.
    virtual void SetSize(int64_t size) const = 0;
    virtual unsigned char* GetBuffer() const = 0;
    virtual int64_t GetBufferBytes() const = 0;

protected:
    ~IKXDllBuffer() = default;
};

// What is read and written in one step against the settings store.
class IKXOptionsChange
{
public:
    // False when nothing of it may be stored.
    virtual bool Apply() const = 0;

protected:
    ~IKXOptionsChange() = default;
};

// One key of the settings store, used through `COptionsHelper`. Names ignore case. Changes give 0 when they fail.
class IOptionsHelper
{
public:
    virtual ~IOptionsHelper() = default;

    virtual KXXString GetText(const wchar_t* name, const wchar_t* defaultValue, int, const wchar_t*, int) = 0;
    virtual int GetInteger(const wchar_t* name, int defaultValue, int, int) = 0;
    virtual bool GetBinary(const wchar_t* name, const IKXDllBuffer* buffer, int, int) = 0;
    virtual int SetText(const wchar_t* name, const wchar_t* value, int, const wchar_t*, int) = 0;
    virtual int SetInteger(const wchar_t* name, int value, int, int) = 0;
    virtual int SetBinary(const wchar_t* name, const void* data, int bytes, int, int) = 0;

    // A key exists while it, or a key below it, holds a value.
    virtual KXXString GetChildren(const wchar_t* separator) = 0;
    KX_UNUSED_POSITIONS(9);
    virtual int Delete(const wchar_t* name) = 0;

    // Leaves the keys below alone.
    virtual int DeleteAll() = 0;

    // Deletes the child with everything below it.
    virtual int DeleteChild(const wchar_t* child, bool) = 0;

    // Runs the change as one write transaction of the whole store, so that no other process or thread changes the
    // store between what it reads and what it writes. Not 0 when the change applied and was stored.
    virtual int Transact(const IKXOptionsChange& change) = 0;

    // The bytes of a text as they are stored, which need not be UTF-8, for a change that keeps those it does not
    // change. False when there is no such value.
    virtual bool GetTextBytes(const wchar_t* name, const IKXDllBuffer* buffer) = 0;
    virtual int SetTextBytes(const wchar_t* name, const void* data, int bytes) = 0;

    // Runs the change as Transact does, for a user who is told what went wrong and may try again: the answer is one
    // line on it that names the store's file, empty when the change is stored.
    virtual KXXString TryTransact(const IKXOptionsChange& change) = 0;
};
