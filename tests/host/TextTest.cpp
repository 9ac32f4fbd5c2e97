/*
 * Checks four text helpers against tables of inputs and expected results: trailing-backslash
 * handling, integer parsing, placeholder formatting and splitting on a separator. Each failing
 * case reports its input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Text.h"

namespace dovani::model {
namespace {

// Only a trailing backslash counts. An empty path stays empty, and a path ending in a forward
// slash still gets a backslash added.
TEST(IncludeBackslash, AppendsOnlyWhenMissing) {
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"", L""},
        {L"C:", L"C:\\"},
        {L"C:\\Temp\\", L"C:\\Temp\\"},
        {L"C:/Temp/", L"C:/Temp/\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(IncludeBackslash(c.in), c.out) << c.in;
}

// Nine digits parse but the ten-digit case gives 0. Blank, empty, a lone minus sign and trailing
// letters also give 0, while a leading zero and a leading minus sign are accepted.
TEST(ParseInteger, FollowsTheLengthAndFormatRules) {
    const struct {
        std::wstring in;
        int out;
    } cases[] = {
        {L"07", 7},         {L" ", 0},   {L"x", 0},
        {L"", 0},           {L"-1", -1}, {L"123456789", 123456789},
        {L"1234567890", 0}, {L"12a", 0}, {L"-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.in), c.out) << c.in;
}

TEST(Format, FillsPlaceholdersInOrder) {
    EXPECT_EQ(Format(L"DovaniPOS %s Setup", {L"Shop"}), L"DovaniPOS Shop Setup");
    EXPECT_EQ(Format(L"%s-%s", {L"a", L"b"}), L"a-b");
    // A percent sign that starts no placeholder passes through unchanged when there are no
    // arguments.
    EXPECT_EQ(Format(L"100%", {}), L"100%");
}

TEST(SplitText, GivesThePiecesBetweenSeparatorsInOrder) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(SplitText(L"C:\\A\\W.exe /start /quiet", L'/'),
              (V{L"C:\\A\\W.exe ", L"start ", L"quiet"}));
    // Adjacent and trailing separators each yield an empty piece, but an empty input yields no
    // pieces at all, not one empty piece.
    EXPECT_EQ(SplitText(L"a//b/", L'/'), (V{L"a", L"", L"b", L""}));
    EXPECT_EQ(SplitText(L"plain", L'/'), (V{L"plain"}));
    EXPECT_EQ(SplitText(L"", L'/'), V{});
}

}  // namespace
}  // namespace dovani::model
