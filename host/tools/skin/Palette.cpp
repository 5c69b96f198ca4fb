/*
 * Maps each known colour id to one of the palette's few colours, so that controls painted from
 * plain colours match the rendered skin. Ids that share a look share a case group, and the
 * function keeps no state.
 */
#include "host/tools/skin/Palette.h"

uint32_t GetProductColor(VQ_COLORS color)
{
    using namespace palette;
    switch (color)
    {
    case VQ_COLOR_TEXT:
    case VQ_COLOR_LIST_TEXT:
    // Selected list text stays dark because its background is only the light kAccentTint.
    case VQ_COLOR_LIST_SELECTED_TEXT:
    case VQ_COLOR_LIST_HOT_TEXT:
    case VQ_COLOR_EDIT_TEXT:
    case VQ_COLOR_STATIC_TEXT:
    case VQ_COLOR_COMBO_TEXT:
    case VQ_COLOR_COMBO_HOT_TEXT:
    case VQ_COLOR_COMBO_PRESSED_TEXT:
    case VQ_COLOR_MENU_TEXT:
    case VQ_COLOR_SEARCH_TEXT:
        return kText;
    case VQ_COLOR_LIST_SECONDARY_TEXT:
    case VQ_COLOR_HEADER_TEXT:
    case VQ_COLOR_TREE_EXPAND_BUTTON:
        return kSecondaryText;
    case VQ_COLOR_EDIT_DISABLED_TEXT:
    case VQ_COLOR_STATIC_DISABLED_TEXT:
    case VQ_COLOR_COMBO_DISABLED_TEXT:
    case VQ_COLOR_MENU_DISABLED_TEXT:
        return kDisabledText;
    case VQ_COLOR_FACE:
    case VQ_COLOR_HIGHLIGHT:
    case VQ_COLOR_LIST_BACK:
    case VQ_COLOR_EDIT_BACK:
    // Selected text in edit, menu and search fields is white, as its background is the full
    // kAccent.
    case VQ_COLOR_EDIT_SELECTED_TEXT:
    case VQ_COLOR_COMBO_BACK:
    case VQ_COLOR_MENU_BACK:
    case VQ_COLOR_MENU_SELECTED_TEXT:
    case VQ_COLOR_SEARCH_BACK:
    case VQ_COLOR_SEARCH_SELECTED_TEXT:
        return kWhite;
    case VQ_COLOR_LIST_ALTERNATE_BACK:
        return kStripe;
    case VQ_COLOR_DIALOG_BACK:
        return kDialog;
    case VQ_COLOR_LIST_DISABLED_BACK:
    case VQ_COLOR_EDIT_DISABLED_BACK:
    case VQ_COLOR_COMBO_DISABLED_BACK:
        return kDisabledBack;
    // The list backgrounds for unfocused, hot, selected and disabled rows are the same colours as
    // in PaintSelection in SkinArt.cpp; change them together.
    case VQ_COLOR_LIST_UNFOCUSED_BACK:
    case VQ_COLOR_LIST_GRID:
        return kHover;
    case VQ_COLOR_SHADOW:
        return kLine;
    case VQ_COLOR_MENU_LINE:
    case VQ_COLOR_MENU_FRAME:
        return kBorder;
    case VQ_COLOR_LIST_HOT_BACK:
        return kAccentWash;
    case VQ_COLOR_LIST_SELECTED_BACK:
    case VQ_COLOR_COMBO_SPECIAL_BACK:
        return kAccentTint;
    case VQ_COLOR_LIST_EMPHASIZED_TEXT:
    case VQ_COLOR_EDIT_SELECTED_BACK:
    case VQ_COLOR_STATIC_HOT_TEXT:
    case VQ_COLOR_MENU_SELECTED_BACK:
    case VQ_COLOR_SEARCH_SELECTED_BACK:
        return kAccent;
    // One step darker than kAccent, to stand out from the tinted background of a selected row.
    case VQ_COLOR_LIST_EMPHASIZED_SELECTED_TEXT:
    case VQ_COLOR_COMBO_SPECIAL_TEXT:
        return kAccentDark;
    }
    return 0;
}
