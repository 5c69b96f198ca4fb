#pragma once

#include "core/containers/KXArray.h"

class KXReportCtrlItem;

using KXReportCtrlItemArray = KXPointerArray<KXReportCtrlItem>;

// What AppendDataChangeFlag records: the work that the next layout and the next paint have to do.
enum REPORT_CHANGES : int
{
    REPORT_CHANGE_SCROLL_X = 0x0001,
    REPORT_CHANGE_SCROLL_Y = 0x0002,
    REPORT_CHANGE_ITEM_ADDED = 0x0004,
    REPORT_CHANGE_ITEMS_REMOVED = 0x0008,
    REPORT_CHANGE_ITEM_GEOMETRY = 0x0010, // for owners that hide, resize or reorder items
    REPORT_CHANGE_EXPANSION = 0x0020,
    REPORT_CHANGE_SELECTION = 0x0040,
    REPORT_CHANGE_CHECK = 0x0080,
    REPORT_CHANGE_EDITED = 0x0100,
    REPORT_CHANGE_COLUMNS = 0x0400,
    REPORT_CHANGE_SIZE = 0x0800,
    REPORT_CHANGE_DATA = 0x1000,

    REPORT_CHANGES_SCROLL = REPORT_CHANGE_SCROLL_X | REPORT_CHANGE_SCROLL_Y,
    REPORT_CHANGES_LAYOUT = REPORT_CHANGE_ITEM_ADDED | REPORT_CHANGE_ITEMS_REMOVED | REPORT_CHANGE_ITEM_GEOMETRY |
                            REPORT_CHANGE_EXPANSION | REPORT_CHANGE_COLUMNS | REPORT_CHANGE_SIZE,
    REPORT_CHANGES_ALL = -1,
};

enum REPORT_ITEM_FLAGS : int
{
    // The store maintains these two.
    ITEM_EXPANDED = 0x001,
    ITEM_SELECTED = 0x002,

    ITEM_MAY_HAVE_CHILDREN = 0x004, // it is populated when it expands
    ITEM_CHECK_MASK = 0x018,
    ITEM_NO_IMAGE = 0x020,
    ITEM_CENTER_TEXT = 0x040,
    ITEM_NOTIFY_RESELECT = 0x080,
    ITEM_HEADER = 0x100, // never selected, and without a display index
    ITEM_DIMMED = 0x200,
    ITEM_HIDDEN = 0x400,
};

enum REPORT_CHECK_STATES : int
{
    ITEM_UNCHECKED = 0,
    ITEM_CHECKED = 1,
    ITEM_GRAYED = 2,
    ITEM_CHECK_FIXED = 3, // drawn unchecked and never toggled
};

// The mode of Select and Expand.
enum REPORT_SWITCH_MODES : int
{
    SWITCH_TOGGLE = -1,
    SWITCH_OFF = 0,
    SWITCH_ON = 1,
};

// What ItemSelected is told about the cause.
enum REPORT_SELECT_NOTIFY_FLAGS : int
{
    SELECT_NOTIFY_NONE = 0,
    SELECT_NOTIFY_MIDDLE_CLICK = 1,
    SELECT_NOTIFY_AGAIN = 2,
};

enum REPORT_TIMERS : unsigned
{
    TIMER_REPORT_LASSO = 3000,
    TIMER_REPORT_SLOW_CLICK = 3001,
    TIMER_REPORT_HOVER_ANIMATION = 3002,
    TIMER_REPORT_CONTEXT_MENU = 3003,
    TIMER_REPORT_TYPED_NAVIGATION = 3004,
    // For what a layout or a paint has caused, and could not tell the owner of.
    TIMER_REPORT_LATE_SELECTION_EVENT = 3005,
    TIMER_REPORT_LATE_END_EDIT = 3006,
    // Steps a scroll animation that no paint steps, as of a control that is hidden.
    TIMER_REPORT_SCROLL_CLOCK = 3007,
};

constexpr int kNoImage = -1;
constexpr int kNoColumn = -1;

// The side of check boxes and item images, and the gap between an item's additional images, unscaled.
constexpr int kSmallIconSize = 16;
constexpr int kAdditionalImageGap = 2;
