/*
 * Checks, as a table of cases, how the values of four locale variables turn into an ordered list
 * of language tags. They are passed as arguments, so the process's own environment plays no part.
 */
#include "platform/PreferredLanguages.h"

#include <gtest/gtest.h>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace preferredlanguagestest {
namespace {

struct EnvCase {
    const char* name;
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    QStringList expected;
};

class PreferredLanguagesFromEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(PreferredLanguagesFromEnvironment, FollowsTheGettextRules)
{
    const EnvCase& c = GetParam();
    EXPECT_EQ(platform::preferredLanguagesFromEnvironment(c.language, c.lcAll, c.lcMessages, c.lang),
              c.expected);
}

// LANGUAGE is split at colons and comes before the one locale that wins among the other three.
// Encoding and modifier are dropped, and a repeated tag appears once, so "::de:de" with "de" gives
// a single entry. A C locale discards LANGUAGE, but an unset locale doesn't.
INSTANTIATE_TEST_SUITE_P(PreferredLanguages, PreferredLanguagesFromEnvironment, ::testing::Values(
    EnvCase{"LangOnly", "", "", "", "pt_BR.UTF-8", {"pt-BR"}},
    EnvCase{"LanguageListFirst", "fr:de_DE", "", "", "en_US.UTF-8", {"fr", "de-DE", "en-US"}},
    EnvCase{"LcAllBeatsTheOthers", "", "ko_KR.UTF-8", "ja_JP.UTF-8", "en_US.UTF-8", {"ko-KR"}},
    EnvCase{"LcMessagesBeatsLang", "", "", "ja_JP.UTF-8", "en_US.UTF-8", {"ja-JP"}},
    EnvCase{"ModifierDropped", "", "", "", "sr_RS.UTF-8@latin", {"sr-RS"}},
    EnvCase{"CLocaleIgnoresLanguage", "fr", "C.UTF-8", "", "", {}},
    EnvCase{"PosixIsNoLanguage", "", "", "", "POSIX", {}},
    EnvCase{"LanguageWithoutLocale", "zh_TW:en", "", "", "", {"zh-TW", "en"}},
    EnvCase{"EmptyEntriesAndDuplicates", "::de:de", "", "", "de", {"de"}},
    EnvCase{"NothingSet", "", "", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace preferredlanguagestest
