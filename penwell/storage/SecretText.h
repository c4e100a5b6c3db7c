// Wiping passwords from memory: every character of the text's buffer, its spare capacity too.
#pragma once
#include <windows.h>

// Overwrites the whole buffer (a shorter text may sit in a buffer that once held a longer one), then empties it.
template <class Text>
void WipeTextCapacity(Text& text) {
    if (text.capacity() > 0) {
        text.resize(text.capacity());
        ::SecureZeroMemory(&text[0], text.size() * sizeof(text[0]));
    }
    text.clear();
}
