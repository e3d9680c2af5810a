#pragma once

#include "services/AppServices.h"
#include "services/CleanerService.h"

#include <filesystem>
#include <functional>

namespace gallery {

// A container of sample services for a page's screen over the sample home folder `home`: the
// settings in memory (never the user's), no permission probe, a cleaner whose removals succeed
// without touching a file, and no other service until `fill` puts in the page's samples. Each
// call makes a new one, kept for the rest of the run since a screen holds on to its container.
AppServices& sampleServices(const std::filesystem::path& home, const std::function<void(AppServices::Parts&)>& fill = {},
                            CleanerService::Facilities facilities = {});

} // namespace gallery
