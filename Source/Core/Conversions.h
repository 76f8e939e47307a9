#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <string_view>

// Number <-> text conversions used by every file, request and log line. They
// always use the classic locale (full stop, no grouping), whatever the user's
// regional settings. Any thread.

/** Decimal integer, "-" for negatives, nothing else. */
std::string IntToString (int value);

/** General format with six significant digits, as a default output stream
    writes it: 0.1 gives "0.1", 1.0 gives "1", 1234567 gives "1.23457e+06". */
std::string FloatToString (float value);

/** The integer at the start of the text (leading white space, optional sign,
    digits). 0 when there is none; beyond the int range the nearest limit. */
int StringToInt (std::string text);

/** The decimal number at the start of the text (leading white space, optional
    sign, digits, optional fraction and exponent). 0 when there is none (also for
    "nan" and "inf" texts); beyond the float range the largest finite float of
    that sign, so a damaged file can never hand out an infinite or NaN value. */
float StringToFloat (std::string text);

/** The integer at the start of the text, or nothing when the text does not
    start with one (after white space). */
std::optional<int> ReadLeadingInt (std::string_view text);

/** The decimal number at the start of the text, or nothing when the text does
    not start with one (after white space); clamped to the finite float range. */
std::optional<float> ReadLeadingFloat (const std::string& text);

/** Bytes from outside (a file, a host's state, the network) as text: UTF-8 when
    they are valid UTF-8, else each byte as its Windows-1252 character. Ends at a
    zero byte, as every juce::String does. juce::String must never be handed
    invalid UTF-8 (overlong forms included): its iterators then step over the end
    of the text, and its copies write past the end of theirs. Any thread. */
juce::String TextFromBytes (std::string_view bytes);
