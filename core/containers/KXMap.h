#pragma once

#include "core/containers/KXMapBase.h"
#include "core/text/KXHash.h"
#include "core/text/KXString.h"

#include <new>
#include <type_traits>
#include <utility>

template <class K, class V>
struct MAP_BUCKET : MAP_BUCKET_BASE
{
    K m_Key;
};

template <class K, class V>
struct MAP_BUCKET_WITH_VALUE : MAP_BUCKET<K, V>
{
    V m_Value{};
};

// A hash map, or without HAS_VALUE a set. Integers, enumerations and pointers hash to themselves and strings by their
// text; any other key needs == and a member GetHash().
// `for (auto [key, value] : map)` and `for (const auto& key : set)` visit the entries; none may be added or removed
// meanwhile.
template <class K, class ARG_K, class V, class ARG_V = const V&, bool HAS_VALUE = true>
class KXMap : public KXMapBase
{
public:
    using Bucket = std::conditional_t<HAS_VALUE, MAP_BUCKET_WITH_VALUE<K, V>, MAP_BUCKET<K, V>>;

    template <class Value>
    struct Iterator
    {
        const KXMapBase* m_pMap;
        KXPOSITION m_Position;

        bool operator==(const Iterator& other) const { return m_Position.m_pBucket == other.m_Position.m_pBucket; }
        void operator++() { m_pMap->IncrementPosition(m_Position); }
        decltype(auto) operator*() const
        {
            Bucket* bucket = static_cast<Bucket*>(m_Position.m_pBucket);
            if constexpr (HAS_VALUE)
                return std::pair<const K&, Value&>(bucket->m_Key, bucket->m_Value);
            else
                return std::as_const(bucket->m_Key);
        }
    };

    using KXMapBase::KXMapBase;
    ~KXMap() override { RemoveAll(); }

    // The key's entry, or null. With `create` a missing one is added, and only then is `created` true.
    Bucket* GetBucket(ARG_K key, bool& created, bool create)
    {
        Bucket* bucket = FindBucket(key);
        created = !bucket && create;
        if (created)
        {
            PrepareToLink();
            bucket = CreateBucket(key);
            Link(bucket, HashKey(key));
        }
        return bucket;
    }

    bool Contains(ARG_K key) const { return FindBucket(key) != nullptr; }

    // True when the key is new.
    bool Add(ARG_K key)
    {
        bool created = false;
        GetBucket(key, created, /*create=*/true);
        return created;
    }

    // The key's value, or null.
    V* Find(ARG_K key)
    {
        Bucket* bucket = FindBucket(key);
        return bucket ? &bucket->m_Value : nullptr;
    }
    const V* Find(ARG_K key) const { return const_cast<KXMap*>(this)->Find(key); }

    V Get(ARG_K key, V defaultValue = V()) const
    {
        const V* value = Find(key);
        return value ? *value : defaultValue;
    }

    // The key's value, added as V() when it is missing.
    V& operator[](ARG_K key)
    {
        bool created = false;
        return GetBucket(key, created, /*create=*/true)->m_Value;
    }

    // Inserts or overwrites. A key that is already there keeps its spelling.
    void SetAt(ARG_K key, ARG_V value) { (*this)[key] = value; }

    bool RemoveKey(ARG_K key)
    {
        MAP_BUCKET_BASE** link = FindLink(key);
        if (link)
            DestroyBucketBase(Unlink(link));
        return link != nullptr;
    }

    // Copies the entry at the position out and advances, so that the entry may then be removed. False at the end.
    bool GetNextAssoc(KXPOSITION& position, K& key, V& value) const
    {
        if (position)
            value = static_cast<const Bucket*>(position.m_pBucket)->m_Value;
        return GetNextKey(position, key);
    }
    bool GetNextKey(KXPOSITION& position, K& key) const
    {
        if (!position)
            return false;
        key = static_cast<const Bucket*>(position.m_pBucket)->m_Key;
        IncrementPosition(position);
        return true;
    }

    Iterator<V> begin() { return {this, GetStartPosition()}; }
    Iterator<V> end() { return {this, {}}; }
    Iterator<const V> begin() const { return {this, GetStartPosition()}; }
    Iterator<const V> end() const { return {this, {}}; }

    virtual uint32_t HashKey(ARG_K key) const
    {
        if constexpr (std::is_same_v<K, KXString>)
            return KXString::GetHash(key);
        else if constexpr (std::is_pointer_v<K>)
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
        else if constexpr (std::is_scalar_v<K>)
            return static_cast<uint32_t>(key);
        else
            return static_cast<uint32_t>(key.GetHash());
    }

protected:
    virtual bool AreKeysEqual(const K& stored, ARG_K key) const { return stored == key; }

    virtual Bucket* CreateBucket(ARG_K key)
    {
        K stored(key);
        Bucket* bucket = new (AllocateBucket()) Bucket();
        bucket->m_Key = std::move(stored);
        return bucket;
    }

    virtual void DestroyBucket(Bucket* bucket, bool free)
    {
        if (!bucket || !free)
            return;
        bucket->~Bucket();
        FreeBucket(bucket);
    }

    void DestroyBucketBase(MAP_BUCKET_BASE* bucket) override
    {
        DestroyBucket(static_cast<Bucket*>(bucket), /*free=*/true);
    }
    int HashIndexBase(MAP_BUCKET_BASE* bucket) const override
    {
        return GetChainIndex(HashKey(static_cast<Bucket*>(bucket)->m_Key));
    }
    int GetBucketBytes() const override { return sizeof(Bucket); }

private:
    MAP_BUCKET_BASE** FindLink(ARG_K key) const
    {
        for (MAP_BUCKET_BASE** link = GetChain(HashKey(key)); link && *link; link = &(*link)->m_pNext)
        {
            if (AreKeysEqual(static_cast<Bucket*>(*link)->m_Key, key))
                return link;
        }
        return nullptr;
    }

    Bucket* FindBucket(ARG_K key) const
    {
        MAP_BUCKET_BASE** link = FindLink(key);
        return link ? static_cast<Bucket*>(*link) : nullptr;
    }
};

template <class K, bool CASE_SENSITIVE, class V, class ARG_V = const V&, bool HAS_VALUE = true>
class KXStringMap : public KXMap<K, const wchar_t*, V, ARG_V, HAS_VALUE>
{
public:
    using KXMap<K, const wchar_t*, V, ARG_V, HAS_VALUE>::KXMap;

    uint32_t HashKey(const wchar_t* key) const override { return KXString::GetHash(key, !CASE_SENSITIVE); }

protected:
    bool AreKeysEqual(const K& stored, const wchar_t* key) const override
    {
        return stored.IsEqual(key, CASE_SENSITIVE);
    }
};

// Makes a map of pointers delete a value when it is removed or overwritten by SetAt, for as long as it is owning.
template <class Map, class ARG_K, class V>
class KXOwningMap : public Map
{
public:
    using Map::Map;
    ~KXOwningMap() override { this->RemoveAll(); }

    void SetOwning(bool owning) { m_bOwning = owning; }

    void SetAt(ARG_K key, V* value)
    {
        V* old = std::exchange((*this)[key], value);
        if (m_bOwning && old != value)
            delete old;
    }

protected:
    void DestroyBucket(typename Map::Bucket* bucket, bool free) override
    {
        if (bucket && m_bOwning)
            delete bucket->m_Value;
        Map::DestroyBucket(bucket, free);
    }

private:
    bool m_bOwning = true;
};

template <class V, class ARG_V = const V&>
using KXNoCaseStringMap = KXStringMap<KXString, false, V, ARG_V>;

template <class K, class ARG_K, class V>
using KXOwnedPtrMap = KXOwningMap<KXMap<K, ARG_K, V*, V*>, ARG_K, V>;

template <class K, bool CASE_SENSITIVE, class V>
using KXStringToOwnedPtrMap = KXOwningMap<KXStringMap<K, CASE_SENSITIVE, V*, V*>, const wchar_t*, V>;

template <class K, class ARG_K = K>
using KXUniqueList = KXMap<K, ARG_K, int, int, false>;

template <class K, bool CASE_SENSITIVE>
using KXStringUniqueList = KXStringMap<K, CASE_SENSITIVE, int, int, false>;

// The 64-bit hash of a text, standing for the text.
template <bool CASE_SENSITIVE>
struct KXStringHashBase
{
    KXStringHashBase(uint64_t hash = 0) : m_nHash(hash) {}

    uint64_t GetHash() const { return m_nHash; }
    bool operator==(const KXStringHashBase&) const = default;

    uint64_t m_nHash;
};

// A set that remembers texts by their hashes alone.
template <bool CASE_SENSITIVE>
class KXStringCRCUniqueList : public KXUniqueList<KXStringHashBase<CASE_SENSITIVE>>
{
public:
    KXStringCRCUniqueList() { this->SetUseBlockDataContainer(true); }

    // True when the text is new.
    bool AddString(const wchar_t* text) { return this->Add(KXHash::HashString(text, CASE_SENSITIVE)); }
};
