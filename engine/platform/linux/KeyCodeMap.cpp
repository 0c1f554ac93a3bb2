/*
 * Translates SDL and GLFW key numbers, together with the num lock state, into the engine's key
 * codes. Each backend has its own entry point, which turns contiguous runs of keys into codes by
 * offset and looks up the remaining named keys in a switch. Both share fromCharacter() for keys
 * identified by a character and one helper for the keypad digits and point, so the two backends
 * agree on those codes. Nothing is stored between calls, and a key without a match comes out as
 * KEY_NONE.
 */
#include "platform/linux/KeyCodeMap.h"

#include "base/events/EventKeyboard.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <SDL.h>

namespace e2d {

namespace {

using K = EventKeyboard::KeyCode;

int keycodemapCode(K code)
{
    return static_cast<int>(code);
}

// Valid only where the enumerators after `first` are consecutive and in the same order as the keys
// being mapped: KEY_0 with offset 7 must be the code of the 7 key. Reordering the digits, letters,
// function keys or the run from KEY_COLON in EventKeyboard would silently break the callers.
int keycodemapOffset(K first, int offset)
{
    return static_cast<int>(first) + offset;
}

// The keypad keys that are digits (0 to 9) or the point with num lock on and
// move the caret with it off; -1 for the point.
int keycodemapKeypad(int digit, bool numLock)
{
    // Indexed by the digit, so the order is that of keypad keys 0 to 9: entry 7 is KEY_KP_HOME.
    // The index is not checked here; callers must pass at most 9.
    static const K kNavigation[] = {K::KEY_KP_INSERT, K::KEY_KP_END,  K::KEY_KP_DOWN,  K::KEY_KP_PG_DOWN,
                                    K::KEY_KP_LEFT,   K::KEY_KP_FIVE, K::KEY_KP_RIGHT, K::KEY_KP_HOME,
                                    K::KEY_KP_UP,     K::KEY_KP_PG_UP};
    // The point has to be handled before the table is indexed, as -1 is no valid index.
    if (digit < 0)
        return keycodemapCode(numLock ? K::KEY_PERIOD : K::KEY_KP_DELETE);
    // With num lock on, a keypad digit gets the same code as the digit in the top row, so
    // listeners cannot tell the two apart.
    return numLock ? keycodemapOffset(K::KEY_0, digit) : keycodemapCode(kNavigation[digit]);
}

} // namespace

// Tests the runs of ASCII first and leaves scattered characters to the switch. The ranges do not
// overlap, so their order does not affect the result.
int KeyCodeMap::fromCharacter(std::uint32_t c)
{
    if (c >= '0' && c <= '9')
        return keycodemapOffset(K::KEY_0, static_cast<int>(c - '0'));
    if (c >= 'a' && c <= 'z')
        return keycodemapOffset(K::KEY_A, static_cast<int>(c - 'a'));
    // Capitals have their own run of codes, so 'A' and 'a' give different results here. Both
    // backends pass unshifted letters to the KEY_A run instead.
    if (c >= 'A' && c <= 'Z')
        return keycodemapOffset(K::KEY_CAPITAL_A, static_cast<int>(c - 'A'));
    // The punctuation runs of the table follow ASCII order within each run.
    if (c >= ' ' && c <= '/') {
        // One entry for each of the 16 characters from 0x20 to 0x2F, in ASCII order. For example
        // ')' is 0x29, so index 9 picks KEY_RIGHT_PARENTHESIS. An entry added or removed would
        // shift all those after it.
        static const K kFromSpace[] = {K::KEY_SPACE,
                                       K::KEY_EXCLAM,
                                       K::KEY_QUOTE,
                                       K::KEY_NUMBER,
                                       K::KEY_DOLLAR,
                                       K::KEY_PERCENT,
                                       K::KEY_AMPERSAND,
                                       K::KEY_APOSTROPHE,
                                       K::KEY_LEFT_PARENTHESIS,
                                       K::KEY_RIGHT_PARENTHESIS,
                                       K::KEY_ASTERISK,
                                       K::KEY_PLUS,
                                       K::KEY_COMMA,
                                       K::KEY_MINUS,
                                       K::KEY_PERIOD,
                                       K::KEY_SLASH};
        return keycodemapCode(kFromSpace[c - ' ']);
    }
    // Covers the seven characters : ; < = > ? @ by offset, so ';' becomes KEY_COLON + 1.
    if (c >= ':' && c <= '@')
        return keycodemapOffset(K::KEY_COLON, static_cast<int>(c - ':'));
    // These are named one by one, so this part does not depend on the order of the enumerators.
    switch (c) {
    case '[':
        return keycodemapCode(K::KEY_LEFT_BRACKET);
    case '\\':
        return keycodemapCode(K::KEY_BACK_SLASH);
    case ']':
        return keycodemapCode(K::KEY_RIGHT_BRACKET);
    case '^':
        return keycodemapCode(K::KEY_CIRCUMFLEX);
    case '_':
        return keycodemapCode(K::KEY_UNDERSCORE);
    case '`':
        return keycodemapCode(K::KEY_GRAVE);
    case '{':
        return keycodemapCode(K::KEY_LEFT_BRACE);
    case '|':
        return keycodemapCode(K::KEY_BAR);
    case '}':
        return keycodemapCode(K::KEY_RIGHT_BRACE);
    case '~':
        return keycodemapCode(K::KEY_TILDE);
    // The cases from here on are Unicode code points beyond ASCII: the euro, pound, yen and middle
    // dot.
    case 0x20AC:
        return keycodemapCode(K::KEY_EURO);
    case 0xA3:
        return keycodemapCode(K::KEY_POUND);
    case 0xA5:
        return keycodemapCode(K::KEY_YEN);
    case 0xB7:
        return keycodemapCode(K::KEY_MIDDLE_DOT);
    // Control characters end up here as well as letters such as é. fromSdl() relies on that to go
    // on to its own switch for backspace, tab, return, escape and delete.
    default:
        return keycodemapCode(K::KEY_NONE);
    }
}

// SDL sets the SDLK_SCANCODE_MASK bit in the codes of keys that have no character, such as arrows
// and function keys. Codes without that bit are tried as characters first; the rest, and
// characters without a match, go through the ranges and the switch. SDLK_UNKNOWN is 0, so it skips
// the character step and ends as KEY_NONE.
int KeyCodeMap::fromSdl(std::int32_t key, std::uint16_t mods)
{
    // SDL names a character key by its character (backspace, tab, return,
    // escape and delete by their control characters).
    if ((key & SDLK_SCANCODE_MASK) == 0 && key > 0) {
        // Depends on KEY_NONE being 0: a zero means "no such character" and lets the search go on.
        // Return, for instance, is 13, finds nothing here and is matched by SDLK_RETURN below.
        if (const int code = fromCharacter(static_cast<std::uint32_t>(key)))
            return code;
    }
    // SDL numbers F1 to F12 consecutively but places F13 and up elsewhere; those give KEY_NONE.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return keycodemapOffset(K::KEY_F1, key - SDLK_F1);
    const bool numLock = (mods & KMOD_NUM) != 0;
    // SDL orders the keypad 1 to 9 and then 0, so the run starts at 1 and 0 needs its own case
    // below. SDLK_KP_7 gives digit 7, which is KEY_0 + 7 with num lock on and KEY_KP_HOME with it
    // off.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return keycodemapKeypad(key - SDLK_KP_1 + 1, numLock);
    switch (key) {
    case SDLK_KP_0:
        return keycodemapKeypad(0, numLock);
    case SDLK_KP_PERIOD:
        // The -1 stands for the decimal point in keycodemapKeypad().
        return keycodemapKeypad(-1, numLock);
    case SDLK_PAUSE:
        return keycodemapCode(K::KEY_PAUSE);
    case SDLK_SCROLLLOCK:
        return keycodemapCode(K::KEY_SCROLL_LOCK);
    case SDLK_PRINTSCREEN:
        return keycodemapCode(K::KEY_PRINT);
    case SDLK_SYSREQ:
        return keycodemapCode(K::KEY_SYSREQ);
    case SDLK_ESCAPE:
        return keycodemapCode(K::KEY_ESCAPE);
    case SDLK_BACKSPACE:
        return keycodemapCode(K::KEY_BACKSPACE);
    case SDLK_TAB:
        return keycodemapCode(K::KEY_TAB);
    // Both return keys share one code, while the keypad's enter keeps its own, KEY_KP_ENTER.
    case SDLK_RETURN:
    case SDLK_RETURN2:
        return keycodemapCode(K::KEY_ENTER);
    case SDLK_CAPSLOCK:
        return keycodemapCode(K::KEY_CAPS_LOCK);
    case SDLK_LSHIFT:
        return keycodemapCode(K::KEY_LEFT_SHIFT);
    case SDLK_RSHIFT:
        return keycodemapCode(K::KEY_RIGHT_SHIFT);
    case SDLK_LCTRL:
        return keycodemapCode(K::KEY_LEFT_CTRL);
    case SDLK_RCTRL:
        return keycodemapCode(K::KEY_RIGHT_CTRL);
    case SDLK_LALT:
        return keycodemapCode(K::KEY_LEFT_ALT);
    case SDLK_RALT:
        return keycodemapCode(K::KEY_RIGHT_ALT);
    case SDLK_MENU:
    case SDLK_APPLICATION:
        return keycodemapCode(K::KEY_MENU);
    // Left and right are merged here, unlike shift, ctrl and alt, which keep their sides.
    case SDLK_LGUI:
    case SDLK_RGUI:
        return keycodemapCode(K::KEY_HYPER);
    case SDLK_INSERT:
        return keycodemapCode(K::KEY_INSERT);
    case SDLK_HOME:
        return keycodemapCode(K::KEY_HOME);
    case SDLK_PAGEUP:
        return keycodemapCode(K::KEY_PG_UP);
    case SDLK_DELETE:
        return keycodemapCode(K::KEY_DELETE);
    case SDLK_END:
        return keycodemapCode(K::KEY_END);
    case SDLK_PAGEDOWN:
        return keycodemapCode(K::KEY_PG_DOWN);
    case SDLK_LEFT:
        return keycodemapCode(K::KEY_LEFT_ARROW);
    case SDLK_RIGHT:
        return keycodemapCode(K::KEY_RIGHT_ARROW);
    case SDLK_UP:
        return keycodemapCode(K::KEY_UP_ARROW);
    case SDLK_DOWN:
        return keycodemapCode(K::KEY_DOWN_ARROW);
    case SDLK_NUMLOCKCLEAR:
        return keycodemapCode(K::KEY_NUM_LOCK);
    case SDLK_KP_PLUS:
        return keycodemapCode(K::KEY_KP_PLUS);
    case SDLK_KP_MINUS:
        return keycodemapCode(K::KEY_KP_MINUS);
    case SDLK_KP_MULTIPLY:
        return keycodemapCode(K::KEY_KP_MULTIPLY);
    case SDLK_KP_DIVIDE:
        return keycodemapCode(K::KEY_KP_DIVIDE);
    case SDLK_KP_ENTER:
        return keycodemapCode(K::KEY_KP_ENTER);
    // The keypad's equals sign shares the code of the main key, whatever the num lock state.
    case SDLK_KP_EQUALS:
        return keycodemapCode(K::KEY_EQUAL);
    // Only the SDL table yields KEY_SEARCH; the GLFW switch has no counterpart.
    case SDLK_AC_SEARCH:
        return keycodemapCode(K::KEY_SEARCH);
    default:
        return keycodemapCode(K::KEY_NONE);
    }
}

// Letters are mapped by their own range rather than through fromCharacter(), because GLFW numbers
// them as capitals and 'A' would come back as KEY_CAPITAL_A. With the range, GLFW_KEY_A gives
// KEY_A, the same as SDL's lowercase 'a'.
int KeyCodeMap::fromGlfw(int key, int mods)
{
    // GLFW names the printable keys by the US layout's unshifted character,
    // letters in capitals.
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z)
        return keycodemapOffset(K::KEY_A, key - GLFW_KEY_A);
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9)
        return keycodemapOffset(K::KEY_0, key - GLFW_KEY_0);
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12)
        return keycodemapOffset(K::KEY_F1, key - GLFW_KEY_F1);
    // Unless GLFW_LOCK_KEY_MODS is on, GLFW never reports this bit, and the keypad digits and
    // point then come out as navigation keys.
    const bool numLock = (mods & GLFW_MOD_NUM_LOCK) != 0;
    // GLFW numbers the keypad from 0 to 9 in order, so one range covers all ten digits without the
    // separate case SDL needs.
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return keycodemapKeypad(key - GLFW_KEY_KP_0, numLock);
    switch (key) {
    // Listed explicitly so that only these keys are read as characters. GLFW_KEY_MINUS is 45, or
    // '-', which is index 13 of the table in fromCharacter() and gives KEY_MINUS.
    case GLFW_KEY_SPACE:
    case GLFW_KEY_APOSTROPHE:
    case GLFW_KEY_COMMA:
    case GLFW_KEY_MINUS:
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_SLASH:
    case GLFW_KEY_SEMICOLON:
    case GLFW_KEY_EQUAL:
    case GLFW_KEY_LEFT_BRACKET:
    case GLFW_KEY_BACKSLASH:
    case GLFW_KEY_RIGHT_BRACKET:
    case GLFW_KEY_GRAVE_ACCENT:
        // Their numbers are the characters.
        return fromCharacter(static_cast<std::uint32_t>(key));
    case GLFW_KEY_KP_DECIMAL:
        return keycodemapKeypad(-1, numLock);
    case GLFW_KEY_PAUSE:
        return keycodemapCode(K::KEY_PAUSE);
    case GLFW_KEY_SCROLL_LOCK:
        return keycodemapCode(K::KEY_SCROLL_LOCK);
    case GLFW_KEY_PRINT_SCREEN:
        return keycodemapCode(K::KEY_PRINT);
    // From here on the keys have GLFW numbers above the character range, so each needs its own
    // case.
    case GLFW_KEY_ESCAPE:
        return keycodemapCode(K::KEY_ESCAPE);
    case GLFW_KEY_BACKSPACE:
        return keycodemapCode(K::KEY_BACKSPACE);
    case GLFW_KEY_TAB:
        return keycodemapCode(K::KEY_TAB);
    case GLFW_KEY_ENTER:
        return keycodemapCode(K::KEY_ENTER);
    case GLFW_KEY_CAPS_LOCK:
        return keycodemapCode(K::KEY_CAPS_LOCK);
    case GLFW_KEY_LEFT_SHIFT:
        return keycodemapCode(K::KEY_LEFT_SHIFT);
    case GLFW_KEY_RIGHT_SHIFT:
        return keycodemapCode(K::KEY_RIGHT_SHIFT);
    case GLFW_KEY_LEFT_CONTROL:
        return keycodemapCode(K::KEY_LEFT_CTRL);
    case GLFW_KEY_RIGHT_CONTROL:
        return keycodemapCode(K::KEY_RIGHT_CTRL);
    case GLFW_KEY_LEFT_ALT:
        return keycodemapCode(K::KEY_LEFT_ALT);
    case GLFW_KEY_RIGHT_ALT:
        return keycodemapCode(K::KEY_RIGHT_ALT);
    case GLFW_KEY_MENU:
        return keycodemapCode(K::KEY_MENU);
    // Merged into one code as in fromSdl(), so a listener sees the same key from either backend.
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER:
        return keycodemapCode(K::KEY_HYPER);
    case GLFW_KEY_INSERT:
        return keycodemapCode(K::KEY_INSERT);
    case GLFW_KEY_HOME:
        return keycodemapCode(K::KEY_HOME);
    case GLFW_KEY_PAGE_UP:
        return keycodemapCode(K::KEY_PG_UP);
    case GLFW_KEY_DELETE:
        return keycodemapCode(K::KEY_DELETE);
    case GLFW_KEY_END:
        return keycodemapCode(K::KEY_END);
    case GLFW_KEY_PAGE_DOWN:
        return keycodemapCode(K::KEY_PG_DOWN);
    case GLFW_KEY_LEFT:
        return keycodemapCode(K::KEY_LEFT_ARROW);
    case GLFW_KEY_RIGHT:
        return keycodemapCode(K::KEY_RIGHT_ARROW);
    case GLFW_KEY_UP:
        return keycodemapCode(K::KEY_UP_ARROW);
    case GLFW_KEY_DOWN:
        return keycodemapCode(K::KEY_DOWN_ARROW);
    case GLFW_KEY_NUM_LOCK:
        return keycodemapCode(K::KEY_NUM_LOCK);
    case GLFW_KEY_KP_ADD:
        return keycodemapCode(K::KEY_KP_PLUS);
    case GLFW_KEY_KP_SUBTRACT:
        return keycodemapCode(K::KEY_KP_MINUS);
    case GLFW_KEY_KP_MULTIPLY:
        return keycodemapCode(K::KEY_KP_MULTIPLY);
    case GLFW_KEY_KP_DIVIDE:
        return keycodemapCode(K::KEY_KP_DIVIDE);
    case GLFW_KEY_KP_ENTER:
        return keycodemapCode(K::KEY_KP_ENTER);
    // Matches SDL's keypad equals, which also becomes KEY_EQUAL.
    case GLFW_KEY_KP_EQUAL:
        return keycodemapCode(K::KEY_EQUAL);
    // Takes GLFW_KEY_UNKNOWN, which is -1 and fits none of the ranges above, along with F13 and up
    // and the non-US "world" keys.
    default:
        return keycodemapCode(K::KEY_NONE);
    }
}

} // namespace e2d
