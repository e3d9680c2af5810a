#pragma once

#include "services/StartupItems.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A fixture home with its autostart folders, a system root with its own, a fake /proc and a tool
// root for systemctl and friends, in a fresh temporary folder.
class StartupFolders : public ::testing::Test {
protected:
    StartupFolders()
    {
        m_sources.userAutostart = m_dir / "home/.config/autostart";
        m_sources.systemAutostart = m_dir / "root/etc/xdg/autostart";
        m_sources.systemConfigFolders = {m_dir / "root/etc/xdg"};
        m_sources.systemRoot = m_dir / "root";
        m_sources.toolRoot = m_dir / "tools";
        m_sources.currentDesktops = {QStringLiteral("GNOME")};
        m_sources.locale = QStringLiteral("fr_FR.UTF-8");
        m_sources.user = ::getuid();
        m_sources.toolTimeout = 10;   // a fixture tool answers at once; a loaded machine is slow
        std::filesystem::create_directories(m_sources.userAutostart);
        std::filesystem::create_directories(m_sources.systemAutostart);
    }
    std::filesystem::path user(const std::string& name, const std::string& text) const
    {
        return m_dir.writeText("home/.config/autostart/" + name, text);
    }
    std::filesystem::path system(const std::string& name, const std::string& text) const
    {
        return m_dir.writeText("root/etc/xdg/autostart/" + name, text);
    }
    void process(const std::string& pid, const std::string& exe, const std::string& cmdline) const
    {
        m_dir.makeDir("root/proc/" + pid);
        if (!exe.empty())
            std::filesystem::create_symlink(exe, m_dir / "root/proc" / pid / "exe");
        m_dir.writeText("root/proc/" + pid + "/cmdline", cmdline);
    }
    void tool(const std::string& path, const std::string& body) const
    {
        const std::filesystem::path file = m_dir.writeText("tools/" + path, "#!/bin/sh\n" + body + "\n");
        ::chmod(file.c_str(), 0755);
    }
    const StartupItem* find(const std::vector<StartupItem>& items, const char* label, StartupItem::Scope scope) const
    {
        for (const StartupItem& item : items)
            if (item.label == QLatin1String(label) && item.scope == scope)
                return &item;
        return nullptr;
    }

    TempDir m_dir;
    StartupItems::Sources m_sources;
};

// An autostart entry's text with the group and type every entry has.
inline std::string entry(const std::string& body) { return "[Desktop Entry]\nType=Application\n" + body; }
