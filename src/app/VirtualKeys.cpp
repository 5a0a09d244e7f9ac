/*
 * Converts in both directions between Qt::Key values and key codes from 1 to 254. Digits, letters
 * and F1 to F24 go by arithmetic over contiguous ranges, and every other key by a linear search of
 * namedKeys. Both directions read the same table, so a pair listed there converts back to itself.
 */
#include "VirtualKeys.h"

#include <QtCore/qnamespace.h>

namespace tovan {

namespace {

struct KeyCode
{
    int code;
    int key;
};

// Letters, digits and function keys follow in ranges below; these are the others.
constexpr KeyCode namedKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},      {0x0C, Qt::Key_Clear},     {0x0D, Qt::Key_Return},
    {0x10, Qt::Key_Shift},     {0x11, Qt::Key_Control},  {0x12, Qt::Key_Alt},       {0x13, Qt::Key_Pause},
    {0x14, Qt::Key_CapsLock},  {0x1B, Qt::Key_Escape},   {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},
    {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},      {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},
    {0x26, Qt::Key_Up},        {0x27, Qt::Key_Right},    {0x28, Qt::Key_Down},      {0x29, Qt::Key_Select},
    {0x2A, Qt::Key_Print},     {0x2B, Qt::Key_Execute},  {0x2C, Qt::Key_SysReq},    {0x2D, Qt::Key_Insert},
    {0x2E, Qt::Key_Delete},    {0x2F, Qt::Key_Help},     {0x5D, Qt::Key_Menu},      {0x5F, Qt::Key_Sleep},
    {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},         {0x90, Qt::Key_NumLock},
    {0x91, Qt::Key_ScrollLock}, {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},   {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},   {0xBF, Qt::Key_Slash},   {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft},
    {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

} // namespace

int VirtualKeys::codeOf(int qtKey)
{
    // Example: Qt::Key_5 gives 0x30 + 5 = 0x35, and Qt::Key_F24 gives 0x70 + 23 = 0x87, the top of
    // the function-key range that keyOf accepts.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    for (const KeyCode &entry : namedKeys)
        if (entry.key == qtKey)
            return entry.code;
    // 0 means no code, and keyOf refuses 0, so it never turns back into a key.
    return 0;
}

std::optional<int> VirtualKeys::keyOf(int code)
{
    // The range test comes first, so 0 and codes outside the range never reach the table.
    if (code < 1 || code > 254)
        return std::nullopt;
    if (code >= 0x30 && code <= 0x39)
        return Qt::Key_0 + (code - 0x30);
    if (code >= 0x41 && code <= 0x5A)
        return Qt::Key_A + (code - 0x41);
    if (code >= 0x70 && code <= 0x87)
        return Qt::Key_F1 + (code - 0x70);
    for (const KeyCode &entry : namedKeys)
        if (entry.code == code)
            return entry.key;
    return std::nullopt;
}

} // namespace tovan
