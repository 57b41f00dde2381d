#pragma once

// The largest goods grid a file may fill: far beyond a register's goods table,
// and small enough to hold (a grid cell costs some 32 bytes even when empty).
namespace GridLimits
{
constexpr int MaxRows = 100000;
constexpr int MaxColumns = 32;
} // namespace GridLimits
