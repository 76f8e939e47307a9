#pragma once

#include <cstddef>
#include <optional>
#include <string>

/*
    Reading the fields of the device's "/dinfo" and "/info" answers. Both are searched as the
    whole raw text (status line, headers and body): a field is found by the first occurrence
    of its key, and its value is a fixed number of characters at a fixed distance from the
    key's first character, taken raw. Every reader here checks its bounds: a value is cut at
    the end of the answer, and a value that would begin at or beyond the end is no value
    (an empty optional). Nothing here throws or reads past the end, so workers may call
    them on any answer a device (or something pretending to be one) sends. Any thread.
*/
namespace DeviceAnswer
{
/** The shortest "/dinfo" answer that counts as an answer at all. */
constexpr std::size_t minimumDInfoBytes = 200;

/** The shortest "/info" answer that is used. */
constexpr std::size_t minimumInfoBytes = 5;

/** True when "Error 404" stands anywhere after the first character: the device does not
    know the page. */
bool IsNotFound (const std::string& answer);

/** True when a "/dinfo" answer counts as one: no error page, at least minimumDInfoBytes. */
bool IsUsableDInfo (const std::string& answer);

/** What a usable "/dinfo" answer says of the device a search looks for. */
enum class Identity
{
    notThisProduct, // the product's type code is nowhere in the answer
    searched,       // this product, and the serial searched for (if one is known) is in the answer
    otherOfThisProduct
};

/** Judges a "/dinfo" answer by the product's type code and the serial searched for (empty
    when none is known yet): both are looked for anywhere in the whole answer. */
Identity Identify (const std::string& answer, const std::string& typeCode, const std::string& serial);

/** Up to length characters that begin offset characters after the first occurrence of key;
    without the key, those that begin at positionWithoutKey (no value when that is not given).
    No value when the value would begin at or beyond the end of the answer. */
std::optional<std::string> ReadField (const std::string& answer,
                                      const std::string& key,
                                      std::size_t offset,
                                      std::size_t length,
                                      std::optional<std::size_t> positionWithoutKey);

/** The serial number: 10 characters, 7 after "{SNR: "; no value without the key. */
std::optional<std::string> ReadSerial (const std::string& answer);

/** The device name: up to 30 characters, 8 after "dname:", ended early by the first double
    quote; without the key read the same way from position 7. */
std::optional<std::string> ReadDeviceName (const std::string& answer);

/** The firmware version text: 7 characters, 8 after "FWVer: "; no value without the key. */
std::optional<std::string> ReadFirmwareVersion (const std::string& answer);

/** The MAC address text: 17 characters, 6 after "mac:"; no value without the key. */
std::optional<std::string> ReadMac (const std::string& answer);

/** True when "port" stands in the answer at a position above 0 (at the very first character
    it counts as missing). */
bool HasPortKey (const std::string& answer);

/** The report port: the leading number (StringToInt rules: 0 when there is no digit) of the at
    most 5 characters that begin 7 after "port"; without the key (or with it at the very
    first character) of the 5 characters from position 6, which for an answer that begins
    with the HTTP status line gives 0. No value when not even one character is there. */
std::optional<int> ReadReportPort (const std::string& answer);
} // namespace DeviceAnswer
