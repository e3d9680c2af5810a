#pragma once

#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace support {

// A window that holds a screen inside a frame, as the main window holds its screens: small
// enough that a sheet centred on it stays clear of the offscreen screen's edges. The screen stays
// its owner's: the host gives it back when it goes.
class SheetHost {
public:
    explicit SheetHost(QWidget* screen = nullptr)
    {
        m_window.setGeometry(40, 30, 720, 540);
        auto* column = new QVBoxLayout(&m_window);
        column->setContentsMargins(160, 70, 0, 0);   // a sidebar and a header beside the screen
        m_frame = new QWidget;
        column->addWidget(m_frame);
        auto* inner = new QVBoxLayout(m_frame);
        inner->setContentsMargins(0, 0, 0, 0);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        if (screen)
            hold(screen);
    }

    ~SheetHost()
    {
        if (m_screen)
            m_screen->setParent(nullptr);
    }

    SheetHost(const SheetHost&) = delete;
    SheetHost& operator=(const SheetHost&) = delete;

    // Puts `screen` in the frame, shown.
    void hold(QWidget* screen)
    {
        m_screen = screen;
        m_frame->layout()->addWidget(screen);
        screen->show();
        QCoreApplication::processEvents();
    }

    QWidget& window() { return m_window; }
    QWidget* frame() { return m_frame; }

private:
    QWidget m_window;
    QWidget* m_frame = nullptr;
    QPointer<QWidget> m_screen;
};

// `dialog` sits on `window`: the window is its parent, it is a top-level dialog the window
// manager decorates, and it is centred on the window.
inline void expectSeatedOn(const QWidget* dialog, const QWidget& window)
{
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->isVisible());
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    // Centred; a dialog taller than the room above the window's centre keeps its top (and its
    // title bar) on the screen instead.
    const QRect room = window.screen()->availableGeometry();
    QPoint expected = window.geometry().center();
    if (expected.y() - dialog->height() / 2 < room.top())
        expected.setY(room.top() + dialog->geometry().center().y() - dialog->geometry().top());
    EXPECT_LE((dialog->geometry().center() - expected).manhattanLength(), 1)
        << "dialog " << dialog->geometry().x() << "," << dialog->geometry().y() << " " << dialog->width() << "x"
        << dialog->height() << " on window " << window.geometry().x() << "," << window.geometry().y() << " "
        << window.width() << "x" << window.height();
}

} // namespace support
