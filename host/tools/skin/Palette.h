#pragma once

#include "core/services/Colors.h"

// The few colours that the whole look is made of.
namespace palette
{

constexpr uint32_t kWhite = SwapRedAndBlue(0xFFFFFF);
constexpr uint32_t kStripe = SwapRedAndBlue(0xF8F9FB);
constexpr uint32_t kDialog = SwapRedAndBlue(0xF4F5F7);
constexpr uint32_t kDisabledBack = SwapRedAndBlue(0xEDEFF2);
constexpr uint32_t kHover = SwapRedAndBlue(0xE4E7EB);
constexpr uint32_t kLine = SwapRedAndBlue(0xD9DDE3);
constexpr uint32_t kBorder = SwapRedAndBlue(0xBFC5CE);
constexpr uint32_t kDisabledText = SwapRedAndBlue(0x979EA8);
constexpr uint32_t kStrongBorder = SwapRedAndBlue(0x838B97);
constexpr uint32_t kSecondaryText = SwapRedAndBlue(0x545C68);
constexpr uint32_t kText = SwapRedAndBlue(0x1C2128);

constexpr uint32_t kAccentWash = SwapRedAndBlue(0xECF3FE);
constexpr uint32_t kAccentTint = SwapRedAndBlue(0xCFE1FC);
constexpr uint32_t kAccent = SwapRedAndBlue(0x1F6AE0);
constexpr uint32_t kAccentDark = SwapRedAndBlue(0x1650B0);

} // namespace palette

// There is one set of colours. 0 for an id that has none.
uint32_t GetProductColor(VQ_COLORS color);
