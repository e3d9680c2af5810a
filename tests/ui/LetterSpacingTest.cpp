/*
 * Checks that text in a joining script is detected, and that such text is then given a font
 * without letter spacing, since gaps would break the strokes between its letters. Other text keeps
 * the requested spacing.
 */
#include "ui/LetterSpacing.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

TEST(LetterSpacing, OnlyLettersThatJoinKeepTheirTextTogether)
{
    struct Case {
        const char* text;
        bool joins;
    };
    // The joiner case is split into two literals because a hex escape takes every hex digit after
    // it, so a following b would be read as part of the escape.
    const Case cases[] = {
        {"ALL CLEAR", false},
        {"", false},
        {"e\xcc\x81t\xc3\xa9", false},           // a combining accent is no joining letter
        {"a\xe2\x80\x8d" "b", false},            // nor is a lone zero-width joiner
        {"\xe4\xb8\x80\xe5\x88\x87", false},     // CJK
        {"\xd8\xa2\xd9\x85\xd9\x86", true},      // Arabic
        {"CPU \xd9\x85\xd8\xb9\xd8\xa7\xd9\x84\xd8\xac", true},
        {"\xdc\x90\xdc\x92", true},              // Syriac
        {"\xe1\xa0\xa0\xe1\xa0\xa1", true},      // Mongolian
    };
    // One joining letter is enough: the mixed case starts with Latin letters and still expects
    // true, while empty text expects false.
    for (const Case& c : cases)
        EXPECT_EQ(usesJoiningScript(QString::fromUtf8(c.text)), c.joins) << c.text;
}

TEST(LetterSpacing, JoinedTextTakesTheInterfaceFaceUnspaced)
{
    // QFont equality covers letter spacing as well as family, size and weight, so the expected
    // font needs the same absolute 0.8.
    const QFont latin = spacedCaptionFont(10, QFont::Medium, 0.8, QStringLiteral("SAFE"));
    QFont spacedMono = Theme::monospaceFont(10, QFont::Medium);
    spacedMono.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    EXPECT_TRUE(latin == spacedMono);

    const QString arabic = QString::fromUtf8("\xd8\xa2\xd9\x85\xd9\x86");
    const QFont joined = spacedCaptionFont(10, QFont::Medium, 0.8, arabic);
    EXPECT_TRUE(joined == Theme::font(10, QFont::Medium));
    EXPECT_DOUBLE_EQ(withLetterSpacing(Theme::font(10), 0.5, arabic).letterSpacing(), 0);
    EXPECT_DOUBLE_EQ(withLetterSpacing(Theme::font(10), 0.5, QStringLiteral("CPU")).letterSpacing(), 0.5);
}
