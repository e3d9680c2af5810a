#include "ui/DisplayText.h"

#include <QString>

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace displaytexttest {
namespace {

struct PathCase {
    const char* name;
    const char* path;
    const char* home;
    const char* shown;
};

class Paths : public ::testing::TestWithParam<PathCase> {};

TEST_P(Paths, OnlyALeadingHomeFolderBecomesATilde)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(abbreviatedPath(c.path, c.home), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(HomeFolder, Paths, ::testing::Values(
    PathCase{"Inside", "/home/al/.config/autostart", "/home/al", "~/.config/autostart"},
    PathCase{"HomeItself", "/home/al", "/home/al", "~"},
    PathCase{"HomeWithTrailingSlash", "/home/al/.config/autostart", "/home/al/", "~/.config/autostart"},
    PathCase{"LongerNameSharingThePrefix", "/home/alice/.config/autostart", "/home/al", "/home/alice/.config/autostart"},
    PathCase{"HomeNameFurtherIn", "/srv/home/al/autostart", "/home/al", "/srv/home/al/autostart"},
    PathCase{"SystemFolder", "/etc/xdg/autostart", "/home/al", "/etc/xdg/autostart"},
    PathCase{"RootHome", "/etc/xdg/autostart", "/", "/etc/xdg/autostart"},
    PathCase{"EmptyHome", "/home/al/x", "", "/home/al/x"},
    PathCase{"RelativeHome", "al/x", "al", "al/x"}),
    [](const auto& info) { return std::string(info.param.name); });

// A path or a figure filled into a translated sentence arrives set apart by an isolate; a label
// that makes its text safe keeps those, and still refuses one left open or an override.
TEST(SafeDisplayText, KeepsOnlyIsolatesThatAreClosed)
{
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"Closed", QStringLiteral("\u0627 \u2068~/.cache\u2069 \u0628"), QStringLiteral("\u0627 \u2068~/.cache\u2069 \u0628")},
        {"Nested", QStringLiteral("\u2066a\u2068b\u2069\u2069"), QStringLiteral("\u2066a\u2068b\u2069\u2069")},
        {"LeftOpen", QStringLiteral("a\u2066b"), QStringLiteral("a\uFFFDb")},
        {"ClosingNothing", QStringLiteral("a\u2069b"), QStringLiteral("a\uFFFDb")},
        {"OpenAcrossALineBreak", QStringLiteral("\u2066a\nb\u2069"), QStringLiteral("\uFFFDa\u21B5b\uFFFD")},
        {"OverrideInsideIsolate", QStringLiteral("\u2068a\u202Eb\u2069"), QStringLiteral("\u2068a\uFFFDb\u2069")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeDisplayText(c.text), c.shown) << c.name;
}

} // namespace
} // namespace displaytexttest
