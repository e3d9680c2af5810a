// Entry point of every test executable. Before anything runs, the home and XDG folders are
// pointed at a fresh temporary folder, so no test can read or write the real home folder, and the
// fonts are the ones the project installs.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#ifdef FERNSBY_GUI_TESTS
#include "support/KeyStrokes.h"

#include <QApplication>
using TestApplication = QApplication;

// Whatever keys a test left down or held, the next starts with none.
class EveryKeyUp final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { support::releaseEveryKey(); }
};
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    if (!sandbox.isValid())
        return 2;
    const QByteArray root = sandbox.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/.local/share").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/.cache").constData(), 1);
    // Private, as the session's own runtime folder is: Qt insists on 0700, and sockets such as
    // the single-instance one then stay inside the sandbox.
    const QByteArray runtime = root + "/runtime";
    if (::mkdir(runtime.constData(), 0700) != 0)
        return 2;
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    setenv("LANGUAGE", "en", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Run by hand as under CTest: only the fonts scripts/setup installs, through the build's own
    // fontconfig configuration (tests/TestFonts.cmake), unless the caller names one.
    if (!getenv("FONTCONFIG_FILE")) {
        std::error_code error;
        const std::filesystem::path conf =
            std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path() / "test-fonts/fonts.conf";
        if (!error && std::filesystem::is_regular_file(conf, error))
            setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    }

    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef FERNSBY_GUI_TESTS
    ::testing::UnitTest::GetInstance()->listeners().Append(new EveryKeyUp);
#endif
    return RUN_ALL_TESTS();
}
