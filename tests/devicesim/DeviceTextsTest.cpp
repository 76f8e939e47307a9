/*
 * Checks the texts a simulated device answers with against the way the plug-in reads them. That
 * covers fixed offsets after keys in the dinfo answer, a count-based walk over the report's rows
 * and level pairs, and the first quoted value of a discovery reply. It also covers garbage free of
 * any key, and the id/value pairs ParseKnobPath takes from a knob path. ReadLikeThePlugIn repeats
 * the report walk, so a moved separator in ReportText shows up as wrong numbers.
 */
#include "DeviceTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace DeviceSim;

namespace
{
const Identity identity { "KWD0012345", "Klangwolkendecke", "KWD", "1.4.123", "00:1A:2B:3C:4D:5E" };

/** The characters a fixed-offset reader takes: count characters from offset after the key. */
std::string ValueAt (const std::string& answer, const std::string& key, std::size_t offset, std::size_t count)
{
    const auto at = answer.find (key);
    // A missing key gives a marker text, so a failed check prints something readable instead of an
    // offset into nothing.
    return at == std::string::npos ? "(no key)" : answer.substr (at + offset, count);
}

struct ReadReport
{
    float rows[10][5] = {};
    float level1 = 0.0f;
    float level2 = 0.0f;
};

/** Reads a report the way the plug-in does: by skipping separators by count, not by parsing. */
ReadReport ReadLikeThePlugIn (std::string text)
{
    const auto cut = [&text] (std::size_t count) { text.erase (0, std::min (count, text.size())); };
    ReadReport read;

    const auto brace = text.find ('{');
    cut (brace == std::string::npos ? text.size() : brace);
    // After the opening brace, the first quoted key is skipped through its closing quote. Then as
    // many characters again are skipped as stood before that first quote: a skip by count, not a
    // search.
    const auto firstQuote = text.find ('"');
    cut (text.find ('"', firstQuote + 1) + 1);
    cut (firstQuote);
    // A [[ at offset 0 or 1 opens the row list and is dropped.
    if (text.find ("[[") <= 1)
        cut (2);

    for (auto& row : read.rows)
        for (auto& field : row)
        {
            // Each field is read with atoi up to the next comma; atoi stops at a trailing ]. Then
            // the comma and one more character are dropped.
            const auto comma = text.find (',');
            field = float (std::atoi (text.substr (0, comma).c_str()));
            cut (comma == std::string::npos ? text.size() : comma + 2);
        }

    const auto pairsStart = text.find ("[[");
    // The level pairs begin after the next [[; without one, only a single character is dropped.
    cut (pairsStart == std::string::npos ? 1 : pairsStart + 2);

    float sum1 = 0.0f, sum2 = 0.0f;
    for (int pair = 0; pair < levelPairCount; ++pair)
    {
        const auto comma = text.find (',');
        // Levels scale by 70 per 1000, so 1000 adds 70 to a sum and 500 adds 35.
        sum1 += float (std::atoi (text.c_str())) / 1000.0f * 70.0f;
        sum2 += float (std::atoi (text.c_str() + (comma == std::string::npos ? text.size() : comma + 1))) / 1000.0f * 70.0f;
        const auto close = text.find (']');
        // close + 3 drops the ] and the two characters after it.
        cut (close == std::string::npos ? 2 : close + 3);
    }

    // The tests expect {1000, 500} to read back as 70 and 35, one pair's worth. The 1/64 factor
    // gives that when 64 pairs holding those values are read.
    read.level1 = sum1 * (1.0f / 64.0f);
    read.level2 = sum2 * (1.0f / 64.0f);
    return read;
}

KnobRows DistinctRows()
{
    KnobRows rows {};
    for (int r = 0; r < 10; ++r)
        rows[std::size_t (r)] = { 10 * r + 1, 200 + r, r, 0, r % 2 == 1 };
    return rows;
}
} // namespace

TEST (DeviceTexts, DInfoHoldsEveryFieldWhereTheFixedOffsetReadersLook)
{
    const auto answer = DInfoAnswer (identity);

    // At least 200 bytes, so a 199-byte answer length always cuts it short.
    EXPECT_GE (answer.size(), 200u);
    EXPECT_EQ (ValueAt (answer, "{SNR: ", 7, 10), "KWD0012345");
    EXPECT_EQ (ValueAt (answer, "dname:", 8, 16), "Klangwolkendecke");
    EXPECT_EQ (answer[answer.find ("dname:") + 8 + 16], '"'); // the name ends at a quote
    EXPECT_EQ (ValueAt (answer, "FWVer: ", 8, 7), "1.4.123");
    EXPECT_EQ (ValueAt (answer, "mac:", 6, 17), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ (answer.find ("Error 404"), std::string::npos);
}

TEST (DeviceTexts, InfoNamesTheReportPortAndCarriesTheReport)
{
    const auto rows = DistinctRows();
    const auto answer = InfoAnswer (rows, { 1000, 500 }, 5123);

    const auto port = answer.find ("port");
    ASSERT_NE (port, std::string::npos);
    EXPECT_GT (port, 0u);
    // The port number starts 7 characters after the key and is read from at most 5 characters.
    EXPECT_EQ (std::atoi (answer.substr (port + 7, 5).c_str()), 5123);

    const auto read = ReadLikeThePlugIn (answer); // the headers go with everything before "{"
    EXPECT_EQ (read.rows[9][0], 91.0f);
    // Levels {1000, 500} read as 70 and 35.
    EXPECT_EQ (read.level1, 70.0f);
    EXPECT_EQ (read.level2, 35.0f);
}

TEST (DeviceTexts, ReportReadsBackRowByRowAndLevelByLevel)
{
    const auto rows = DistinctRows();
    // Levels {500, 250} scale to 35 and 17.5.
    const auto read = ReadLikeThePlugIn (ReportText (rows, { 500, 250 }));

    for (int r = 0; r < 10; ++r)
    {
        SCOPED_TRACE ("row " + std::to_string (r));
        const auto& row = rows[std::size_t (r)];
        EXPECT_EQ (read.rows[r][0], float (row.value));
        EXPECT_EQ (read.rows[r][1], float (row.maximum));
        EXPECT_EQ (read.rows[r][2], float (row.minimum));
        EXPECT_EQ (read.rows[r][4], row.moved ? 1.0f : 0.0f);
    }

    EXPECT_EQ (read.level1, 35.0f);
    EXPECT_EQ (read.level2, 17.5f);
}

TEST (DeviceTexts, DiscoveryReplyIsNamedByItsSerial)
{
    // The name is the first quoted value after the first colon; the type code follows it
    auto rest = DiscoveryReply (identity);
    // Drops everything before the first colon, then everything through the next quote, leaving the
    // name at the front.
    rest.erase (0, rest.find (':'));
    rest.erase (0, rest.find ('"') + 1);

    EXPECT_EQ (rest.substr (0, rest.find ('"')), "KWD0012345");
    EXPECT_NE (rest.find ("KWD"), std::string::npos);
    // At most 512 bytes, the room the simulator tests give a discovery reply.
    EXPECT_LE (DiscoveryReply (identity).size(), 512u);
}

TEST (DeviceTexts, GarbageHoldsNoKeyAReaderLooksFor)
{
    const auto garbage = GarbageBytes (4096);
    for (const char* key : { "KWD", "Error 404", "port", "{SNR: ", "HTTP/1.1" })
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (garbage.find (key), std::string::npos);
    }
}

TEST (DeviceTexts, KnobPathsGiveTheirIdValuePairs)
{
    // Pairs are read as id then value until one fails to read. A trailing slash adds nothing. A
    // negative id, or a value too large for a double, stops reading before any pair. An empty list
    // is still a value.
    const struct
    {
        const char* path;
        std::vector<std::pair<int, double>> expected;
    } cases[] = {
        { "/knob?2/153", { { 2, 153 } } },
        { "/knob?6/127.5/1/63", { { 6, 127.5 }, { 1, 63 } } },
        { "/knob?2/127.5/4/127.5/6/127.5/1/127.5/3/127.5/5/127.5/", { { 2, 127.5 }, { 4, 127.5 }, { 6, 127.5 }, { 1, 127.5 }, { 3, 127.5 }, { 5, 127.5 } } },
        { "/knob?9/50", { { 9, 50 } } },
        { "/knob?2/153/x/1/4/5", { { 2, 153 } } }, // reading stops at the first broken pair
        { "/knob?2/", {} },
        { "/knob?-1/5", {} },
        { "/knob?2/1e999", {} },
        { "/knob?", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto settings = ParseKnobPath (c.path);
        ASSERT_TRUE (settings.has_value());
        ASSERT_EQ (settings->size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ ((*settings)[i].id, c.expected[i].first);
            EXPECT_EQ ((*settings)[i].value, c.expected[i].second);
        }
    }

    // Only a knob path gives a value; any other path gives none.
    EXPECT_FALSE (ParseKnobPath ("/info").has_value());
}
