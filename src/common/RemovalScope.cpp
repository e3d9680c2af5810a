/*
 * Hands out a view of one static array, which must gain each new scope by hand.
 */
#include "common/RemovalScope.h"

#include <array>

namespace {

constexpr std::array<RemovalScope, 4> kAllScopes{
    RemovalScope::cleaning, RemovalScope::userFiles, RemovalScope::application, RemovalScope::browserData};

} // namespace

std::span<const RemovalScope> allRemovalScopes()
{
    return kAllScopes;
}
