// Whole numbers as decimal text, as the program stores them and the library shows them.
#pragma once
#include <string>

std::wstring IntToText(int value);            // "%d"
std::wstring UIntToText(unsigned int value);  // "%u"; ARGB colours are stored this way
