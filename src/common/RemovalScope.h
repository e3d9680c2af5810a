#pragma once

#include <span>

// The kind of removal asked for; it selects which folders the safety policy lets a removal
// reach. No raw value: it is never stored.
enum class RemovalScope {
    cleaning,     // caches, logs, Trash, developer caches, system data
    userFiles,    // large files and duplicates
    application,  // an application with its related files
    browserData,  // a browser's cache, cookies, history, sessions …
};

std::span<const RemovalScope> allRemovalScopes();
