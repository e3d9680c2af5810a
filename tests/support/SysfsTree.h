#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <map>
#include <string>

// A copy of the parts of /sys the power-supply and sensor readers look at, laid out as the kernel
// lays it out: class folders hold links to device folders, hwmon folders link back to their
// device. Readers are pointed at root() in place of /sys.
class SysfsTree {
public:
    using Attributes = std::map<std::string, std::string>;

    const std::filesystem::path& root() const { return m_dir.path(); }

    // A power supply's device folder with its attributes, linked from class/power_supply.
    std::filesystem::path powerSupply(const std::string& deviceParent, const std::string& name,
                                      const Attributes& attributes) const
    {
        const std::filesystem::path device = std::filesystem::path("devices") / deviceParent / "power_supply" / name;
        write(device, attributes);
        link(std::filesystem::path("class/power_supply") / name, device);
        return device;
    }

    // A hwmon folder below `device` (relative to the root; empty for a chip without a device),
    // linked from class/hwmon/hwmon<number>.
    std::filesystem::path hwmon(int number, const std::string& device, const Attributes& attributes) const
    {
        const std::string hwmonName = "hwmon" + std::to_string(number);
        const std::filesystem::path folder = device.empty()
                                                 ? std::filesystem::path("devices/virtual/hwmon") / hwmonName
                                                 : std::filesystem::path(device) / "hwmon" / hwmonName;
        write(folder, attributes);
        if (!device.empty())
            link(folder / "device", device);
        link(std::filesystem::path("class/hwmon") / hwmonName, folder);
        return folder;
    }

    std::filesystem::path thermalZone(int number, const Attributes& attributes) const
    {
        const std::string zone = "thermal_zone" + std::to_string(number);
        const std::filesystem::path folder = std::filesystem::path("devices/virtual/thermal") / zone;
        write(folder, attributes);
        link(std::filesystem::path("class/thermal") / zone, folder);
        return folder;
    }

    void write(const std::filesystem::path& folder, const Attributes& attributes) const
    {
        m_dir.makeDir(folder);
        for (const auto& [name, value] : attributes)
            m_dir.writeText(folder / name, value + "\n");
    }

private:
    // A relative link, as sysfs has them, so the tree reads the same wherever it lies.
    void link(const std::filesystem::path& from, const std::filesystem::path& to) const
    {
        m_dir.makeDir(from.parent_path());
        std::filesystem::create_directory_symlink(to.lexically_relative(from.parent_path()), root() / from);
    }

    TempDir m_dir;
};

// A laptop's battery reporting energy (µWh) as the ACPI driver does.
inline SysfsTree::Attributes laptopBattery(const std::string& status)
{
    return {
        {"type", "Battery"},
        {"status", status},
        {"present", "1"},
        {"technology", "Li-ion"},
        {"capacity", "80"},
        {"energy_now", "40000000"},
        {"energy_full", "50000000"},
        {"energy_full_design", "57000000"},
        {"voltage_min_design", "11400000"},
        {"voltage_now", "12100000"},
        {"power_now", "9500000"},
        {"cycle_count", "312"},
        {"manufacturer", "SMP"},
        {"model_name", "5B10W13930"},
    };
}

inline const std::string acpiBatteryParent = "LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00";
inline const std::string acpiAdapterParent = "LNXSYSTM:00/LNXSYBUS:00/ACPI0003:00";
