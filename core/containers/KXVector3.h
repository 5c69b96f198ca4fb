#pragma once

struct KXVector3
{
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const KXVector3&) const = default;
    KXVector3 operator+(const KXVector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    KXVector3 operator-(const KXVector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    KXVector3 operator*(float factor) const { return {x * factor, y * factor, z * factor}; }
};
