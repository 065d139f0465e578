// Numbers in attribute text, read and written the same way whatever the process locale.
//
// Three reading rules are in use, and they differ on purpose:
//  - ReadDecimal: a base-10 long integer as the C library reads one: leading white space, an optional sign,
//    digits; no digits reads as 0; a value beyond 32 bits reads as the nearest limit. Always succeeds.
//  - ScanInt / ScanUInt: one "%d" / "%u" conversion of the scanf family: leading white space, an optional
//    sign, at least one digit, or nothing is read. "%u" takes a sign too: "-1" reads as 4294967295.
//  - ScanHex: the "0x%x" form: the literal lower-case "0x" directly followed by hexadecimal digits.
#pragma once

#include <cstdint>
#include <string>

int32_t ReadDecimal(const char* text);
// Read one number at `p`; on success `p` moves past it.
bool ScanInt(const char*& p, int32_t& value);
bool ScanUInt(const char*& p, uint32_t& value);
bool ScanHex(const char* text, uint32_t& value);
// Up to `count` "%d" conversions in a row ('u' in `formats` at position i makes conversion i a "%u");
// the number of conversions made, as sscanf counts them.
int ScanNumbers(const char* text, int32_t* values, int count, const char* formats = nullptr);

std::string FormatInt(int32_t value);   // "%d"
std::string FormatUInt(uint32_t value); // "%u"
std::string FormatHex(uint32_t value);  // "0x%x", lower case, no leading zeros

// Colour words: "0x%x" of the colour, with " glt" after it for a blinking colour (bit 31).
inline constexpr uint32_t kBlinkBit = 0x80000000u;
std::string FormatColorText(uint32_t color);
// Leaves `color` unchanged unless the text begins with "0x" and a hexadecimal digit.
bool ParseColorText(const char* text, uint32_t& color);
