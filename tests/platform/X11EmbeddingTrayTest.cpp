#include "platform/X11EmbeddingTray.h"
#include "support/StandInDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace x11embeddingtraytest {
namespace {

bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

using StandInTray = StandInEmbeddingTrayWindow;

class EmbeddingTrayOnADisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OwnDisplay::isAvailable())
            GTEST_SKIP() << "no Xvfb on this machine (scripts/setup installs it)";
        ASSERT_FALSE(display.name().isEmpty());
    }

    OwnDisplay display;
};

TEST_F(EmbeddingTrayOnADisplay, FollowsTraysStartingQuittingAndReplacingEachOther)
{
    platform::X11EmbeddingTray probe(display.name());
    int notices = 0;
    QObject::connect(&probe, &platform::EmbeddingTray::presenceChanged, [&] { ++notices; });
    EXPECT_FALSE(probe.isPresent());

    auto first = std::make_unique<StandInTray>(display.name());
    ASSERT_TRUE(processUntil([&] { return probe.isPresent(); }));
    EXPECT_GE(notices, 1);

    // A second panel takes the selection over; the first one quitting then changes nothing.
    StandInTray second(display.name());
    const int beforeQuit = notices;
    first.reset();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(probe.isPresent());

    second.quit();
    ASSERT_TRUE(processUntil([&] { return !probe.isPresent(); }));
    EXPECT_GT(notices, beforeQuit);

    // One that starts again is seen again.
    StandInTray third(display.name());
    EXPECT_TRUE(processUntil([&] { return probe.isPresent(); }));
}

TEST_F(EmbeddingTrayOnADisplay, ATrayAlreadyRunningIsSeenAtOnce)
{
    StandInTray tray(display.name());
    EXPECT_TRUE(platform::X11EmbeddingTray(display.name()).isPresent());
}

// The icon docks in the tray that runs, shows its picture with the panel through its transparent
// pixels (laid over the panel's background, or kept transparent in the tray's visual with an
// alpha channel), reports where it is and which button was clicked, and goes from a tray that
// quits to the next one that starts; hidden, it leaves the tray.
class IconInATray : public EmbeddingTrayOnADisplay, public ::testing::WithParamInterface<bool> {};

TEST_P(IconInATray, DocksInEachTrayThatRunsAndReportsItsClicks)
{
    const bool alphaVisual = GetParam();
    platform::X11EmbeddingTray icon(display.name());
    struct Click {
        platform::EmbeddingTray::Button button;
        QPoint at;
    };
    std::vector<Click> clicks;
    QObject::connect(&icon, &platform::EmbeddingTray::iconClicked,
                     [&](platform::EmbeddingTray::Button button, QPoint at) { clicks.push_back({button, at}); });
    // Asked for before any tray runs: it docks when one starts.
    icon.showIcon();
    EXPECT_FALSE(icon.isIconDocked());
    auto tray = std::make_unique<StandInTray>(display.name(), 24, 0x808080, alphaVisual);
    if (alphaVisual && !tray->offersAlphaVisual())
        GTEST_SKIP() << "this X server has no visual with an alpha channel";
    ASSERT_TRUE(processUntil([&] { return icon.isIconDocked() && tray->docked().size() == 1 && icon.iconSide() == 24; }));
    const xcb_window_t window = tray->docked().front();
    EXPECT_EQ(icon.iconGeometry(), QRect(0, 0, 24, 24));
    // Trays that give each icon the room it asks for would give one that asks nothing a pixel.
    const QSize least = tray->askedLeastSize(window);
    EXPECT_GE(least.width(), 16);
    EXPECT_EQ(least.width(), least.height());

    // Opaque red on the left half, nothing on the right.
    QByteArray pixels(24 * 24 * 4, '\0');
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 12; ++x)
            reinterpret_cast<std::uint32_t*>(pixels.data())[y * 24 + x] = 0xffff0000u;
    icon.setIconPicture(24, 24, pixels);
    std::vector<std::uint32_t> shown;
    EXPECT_TRUE(processUntil([&] {
        shown = tray->pixelsOf(window);
        return shown.size() == 24u * 24u && (shown[12 * 24 + 2] & 0xffffffu) == 0xff0000u;
    }));
    ASSERT_EQ(shown.size(), 24u * 24u);
    // The panel's background, or nothing for the tray to draw it through.
    EXPECT_EQ(shown[12 * 24 + 20], alphaVisual ? 0u : 0x808080u);
    if (alphaVisual) {
        EXPECT_EQ(shown[12 * 24 + 2], 0xffff0000u);
    }

    tray->click(window, 1, 7, 9);
    tray->click(window, 3, 8, 10);
    ASSERT_TRUE(processUntil([&] { return clicks.size() == 2; }));
    EXPECT_EQ(clicks[0].button, platform::EmbeddingTray::Button::primary);
    EXPECT_EQ(clicks[0].at, QPoint(7, 9));
    EXPECT_EQ(clicks[1].button, platform::EmbeddingTray::Button::secondary);

    tray.reset();
    ASSERT_TRUE(processUntil([&] { return !icon.isPresent() && !icon.isIconDocked(); }));
    StandInTray next(display.name());
    ASSERT_TRUE(processUntil([&] { return icon.isIconDocked() && next.docked().size() == 1; }));
    EXPECT_EQ(next.requests(), 1);

    icon.hideIcon();
    EXPECT_TRUE(processUntil([&] { return next.docked().empty(); }));
    EXPECT_FALSE(icon.isIconDocked());
}

// A tray that looks at a new icon at once, before its owner has drawn, drops one that is wholly
// transparent: a picture given before docking is in the window from the start.
TEST_F(EmbeddingTrayOnADisplay, AnIconIsDrawnBeforeTheTraySeesIt)
{
    StandInTray tray(display.name(), 24, 0x808080, true);
    if (!tray.offersAlphaVisual())
        GTEST_SKIP() << "this X server has no visual with an alpha channel";
    platform::X11EmbeddingTray icon(display.name());
    ASSERT_TRUE(processUntil([&] { return icon.isPresent(); }));
    QByteArray pixels(24 * 24 * 4, '\0');
    for (int i = 0; i < 24 * 24; ++i)
        reinterpret_cast<std::uint32_t*>(pixels.data())[i] = 0xff2040ffu;
    icon.setIconPicture(24, 24, pixels);
    icon.showIcon();
    ASSERT_TRUE(processUntil([&] { return tray.docked().size() == 1; }));
    const std::vector<std::uint32_t>& seen = tray.seenAtDocking();
    ASSERT_EQ(seen.size(), 24u * 24u);
    EXPECT_EQ(seen[12 * 24 + 12], 0xff2040ffu) << "the tray saw an empty icon";
}

// Under a tray whose window has no background of its own the icon's window shows whatever is on
// the screen there, its own last picture included, also when the tray has it drawn again: a new
// picture is laid on the panel as the tray showed it, and nothing of the one before shows through
// where the new one is clear.
TEST_F(EmbeddingTrayOnADisplay, NothingOfTheLastPictureShowsThroughTheNext)
{
    StandInTray tray(display.name(), 24, 0x808080, false, {.backgroundNone = true});
    platform::X11EmbeddingTray icon(display.name());
    icon.showIcon();
    ASSERT_TRUE(processUntil([&] { return icon.isIconDocked() && tray.docked().size() == 1 && icon.iconSide() == 24; }));
    const xcb_window_t window = tray.docked().front();
    // Opaque red on one half, nothing on the other.
    const auto redHalf = [](bool left) {
        QByteArray pixels(24 * 24 * 4, '\0');
        for (int y = 0; y < 24; ++y)
            for (int x = left ? 0 : 12; x < (left ? 12 : 24); ++x)
                reinterpret_cast<std::uint32_t*>(pixels.data())[y * 24 + x] = 0xffff0000u;
        return pixels;
    };
    std::vector<std::uint32_t> shown;
    const auto redAt = [&](int x) {
        return processUntil([&] {
            shown = tray.pixelsOf(window);
            return shown.size() == 24u * 24u && shown[12 * 24 + x] == 0xff0000u;
        });
    };
    icon.setIconPicture(24, 24, redHalf(true));
    ASSERT_TRUE(redAt(2));
    tray.exposeDocked();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    icon.setIconPicture(24, 24, redHalf(false));
    ASSERT_TRUE(redAt(20));
    int stale = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 12; ++x)
            stale += shown[std::size_t(y * 24 + x)] != 0x808080u;
    EXPECT_EQ(stale, 0) << "pixels of the left half that are not the panel's";
}

// Trays that take their window's background away while they size or map an icon, and draw it
// again afterwards around the icon, have the server expose the icon over whatever the screen held
// there: black, and the icon's own picture at its size before. Once the tray has settled the icon
// shows the panel round its picture, and nothing of that stale read.
enum class TrayChange { resizesAfterDocking, mapsLate };

class StaleBackground : public EmbeddingTrayOnADisplay, public ::testing::WithParamInterface<TrayChange> {};

TEST_P(StaleBackground, NoPixelOfTheIconKeepsWhatTheScreenHeldBefore)
{
    const bool mapsLate = GetParam() == TrayChange::mapsLate;
    constexpr std::uint32_t kPanel = 0x808080;
    constexpr std::uint32_t kStale = 0x000000;
    StandInTray tray(display.name(), 24, kPanel, false, {.mapsIcons = !mapsLate});
    platform::X11EmbeddingTray icon(display.name());
    // Opaque red in the middle, clear around it.
    constexpr int kPicture = 24;
    const auto isRed = [](int x, int y) { return x >= 6 && x < 18 && y >= 6 && y < 18; };
    QByteArray pixels(kPicture * kPicture * 4, '\0');
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x)
            if (isRed(x, y))
                reinterpret_cast<std::uint32_t*>(pixels.data())[y * kPicture + x] = 0xffff0000u;
    icon.setIconPicture(kPicture, kPicture, pixels);
    icon.showIcon();
    ASSERT_TRUE(processUntil([&] { return icon.isIconDocked() && tray.docked().size() == 1 && icon.iconSide() == 24; }));
    const xcb_window_t window = tray.docked().front();
    int side = 24;
    if (mapsLate) {
        tray.mapDocked(kStale);
    } else {
        ASSERT_TRUE(processUntil([&] {
            const std::vector<std::uint32_t> shown = tray.pixelsOf(window);
            return shown.size() == 24u * 24u && shown[12 * 24 + 12] == 0xff0000u && shown[0] == kPanel;
        }));
        side = 30;
        tray.resizeDocked(side, kStale);
    }
    // The picture centred in the cell, the panel round it.
    const auto wrongPixels = [&] {
        const std::vector<std::uint32_t> shown = tray.pixelsOf(window);
        if (shown.size() != std::size_t(side * side))
            return side * side;
        const int inset = (side - kPicture) / 2;
        int wrong = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                wrong += shown[std::size_t(y * side + x)] != (isRed(x - inset, y - inset) ? 0xff0000u : kPanel);
        return wrong;
    };
    EXPECT_TRUE(processUntil([&] { return wrongPixels() == 0; })) << wrongPixels() << " of " << side * side;
}

INSTANTIATE_TEST_SUITE_P(EmbeddingTray, StaleBackground,
                         ::testing::Values(TrayChange::resizesAfterDocking, TrayChange::mapsLate),
                         [](const auto& info) {
                             return std::string(info.param == TrayChange::mapsLate ? "MapsLate" : "ResizesAfterDocking");
                         });

// A tray that gives each icon the width it asks for and the panel's height, as trayer does: the
// icon asks for a square of the panel's side and fills it, as the tray's other icons do.
TEST_F(EmbeddingTrayOnADisplay, InACellTallerThanItAskedTheIconAsksForThePanelsSquare)
{
    StandInTray tray(display.name(), 32, 0x808080, false, {.widthFromHints = true});
    platform::X11EmbeddingTray icon(display.name());
    icon.setAskedIconSide(22);
    icon.showIcon();
    ASSERT_TRUE(processUntil([&] { return icon.isIconDocked() && tray.docked().size() == 1; }));
    EXPECT_TRUE(processUntil([&] { return icon.iconSide() == 32; })) << icon.iconSide();
    EXPECT_EQ(tray.sizeOf(tray.docked().front()), QSize(32, 32));
}

INSTANTIATE_TEST_SUITE_P(EmbeddingTray, IconInATray, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AlphaVisual" : "PanelBackground");
});

// No display to talk to: no tray, and nothing fails.
TEST(EmbeddingTray, WithoutADisplayThereIsNone)
{
    EXPECT_FALSE(platform::X11EmbeddingTray(":65000").isPresent());
    EXPECT_FALSE(platform::NoEmbeddingTray().isPresent());
}

} // namespace
} // namespace x11embeddingtraytest
