#pragma once

// The largest goods grid a file may fill: far beyond a register's goods table,
// and small enough to hold (a grid cell costs some 32 bytes even when empty).
// CSV files and workbooks share these limits; only cells that hold a value
// count against them (see UsedColumns).
namespace GridLimits
{
constexpr int MaxRows = 100000;
constexpr int MaxColumns = 32;
// The goods columns, which keep their places in the grid whether they hold
// anything or not.
constexpr int PlacedColumns = 10;
} // namespace GridLimits
