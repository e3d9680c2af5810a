// Application icons as the list draws them: an icon that draws nothing is no icon, so the row's
// tile stands in for it.
#include "screens/applications/AppIcons.h"

#include "support/TempDir.h"

#include <QIcon>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace appiconstest {
namespace {

struct IconCase {
    const char* name;
    bool image;   // the file holds a picture; else bytes of no image format
    bool drawn;
};

class AppIconFiles : public ::testing::TestWithParam<IconCase> {
protected:
    // The icon's file, a picture or not, in a theme of the fixture's own.
    fs::path writeIcon(const std::string& name, bool image) const
    {
        const fs::path file = m_dir / "icons/fixture/48x48/apps" / (name + ".png");
        m_dir.makeDir("icons/fixture/48x48/apps");
        if (image) {
            QImage picture(48, 48, QImage::Format_ARGB32);
            picture.fill(Qt::darkCyan);
            EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
        } else {
            m_dir.writeText(file.lexically_relative(m_dir.path()), "\x89PNG cut short");
        }
        m_dir.writeText("icons/fixture/index.theme",
                        "[Icon Theme]\nName=Fixture\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        return file;
    }

    TempDir m_dir;
};

TEST_P(AppIconFiles, AnIconThatDrawsNothingIsNoIcon)
{
    const IconCase& c = GetParam();
    const std::string name = std::string("fernsby-fixture-") + c.name;
    const fs::path file = writeIcon(name, c.image);

    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(theme);
    });
    QIcon::setThemeSearchPaths({QString::fromStdString((m_dir / "icons").string())});
    QIcon::setThemeName(QStringLiteral("fixture"));

    // By theme name and by the file's own path.
    EXPECT_EQ(!AppIcons::load(QString::fromStdString(name)).isNull(), c.drawn) << "theme name";
    EXPECT_EQ(!AppIcons::load(QString::fromStdString(file.string())).isNull(), c.drawn) << "path";
}

INSTANTIATE_TEST_SUITE_P(Files, AppIconFiles,
                         ::testing::Values(IconCase{"Picture", true, true}, IconCase{"NotAPicture", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace appiconstest
