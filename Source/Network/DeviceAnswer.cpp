/*
 * Reads single fields out of a device's raw answer text by the first occurrence of a key and a
 * fixed offset from it. Every read goes through Cut, so a value is clipped at the end of the
 * answer and one that would begin beyond the end is an empty optional. Callers therefore only
 * check the optional and never index the text themselves.
 */
#include "DeviceAnswer.h"

#include "Core/Conversions.h"

namespace
{
// Up to length characters from start; no value when start is at or beyond the end.
std::optional<std::string> Cut (const std::string& answer, std::size_t start, std::size_t length)
{
    // Needed because substr throws when start is past the end; a start exactly at the end gives no
    // value rather than an empty string.
    if (start >= answer.size())
        return std::nullopt;
    return answer.substr (start, length);
}
} // namespace

namespace DeviceAnswer
{
bool IsNotFound (const std::string& answer)
{
    const auto position = answer.find ("Error 404");
    return position != std::string::npos && position > 0;
}

bool IsUsableDInfo (const std::string& answer)
{
    return ! IsNotFound (answer) && answer.size() >= minimumDInfoBytes;
}

Identity Identify (const std::string& answer, const std::string& typeCode, const std::string& serial)
{
    if (answer.find (typeCode) == std::string::npos)
        return Identity::notThisProduct;
    // With an empty serial, every device that carries the type code counts as the one searched
    // for.
    return serial.empty() || answer.find (serial) != std::string::npos ? Identity::searched : Identity::otherOfThisProduct;
}

std::optional<std::string> ReadField (const std::string& answer,
                                      const std::string& key,
                                      std::size_t offset,
                                      std::size_t length,
                                      std::optional<std::size_t> positionWithoutKey)
{
    const auto position = answer.find (key);
    // position + offset may lie past the end, for example a key at 95 with offset 7 in a 100-byte
    // answer. Cut then gives no value.
    if (position != std::string::npos)
        return Cut (answer, position + offset, length);

    if (! positionWithoutKey)
        return std::nullopt;
    return Cut (answer, *positionWithoutKey, length);
}

std::optional<std::string> ReadSerial (const std::string& answer)
{
    // Without the key there is no serial: ten characters of the status line would be
    // found again in every device's answer, so every device would count as ours.
    return ReadField (answer, "{SNR: ", 7, 10, std::nullopt);
}

std::optional<std::string> ReadDeviceName (const std::string& answer)
{
    auto name = ReadField (answer, "dname:", 8, 30, 7);
    // Without a quote, find gives npos and substr keeps all of the up to 30 characters.
    if (name)
        name = name->substr (0, name->find ('"'));
    return name;
}

std::optional<std::string> ReadFirmwareVersion (const std::string& answer)
{
    return ReadField (answer, "FWVer: ", 8, 7, std::nullopt);
}

std::optional<std::string> ReadMac (const std::string& answer)
{
    return ReadField (answer, "mac:", 6, 17, std::nullopt);
}

bool HasPortKey (const std::string& answer)
{
    const auto position = answer.find ("port");
    return position != std::string::npos && position > 0;
}

std::optional<int> ReadReportPort (const std::string& answer)
{
    // The second find returns the same position HasPortKey already accepted.
    const auto start = HasPortKey (answer) ? answer.find ("port") + 7 : std::size_t { 6 };
    const auto digits = Cut (answer, start, 5);
    if (! digits)
        return std::nullopt;
    return StringToInt (*digits);
}
} // namespace DeviceAnswer
