// The working table "link" of safe cells, and where a cell lies in the game window.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/types.h"
#include "platform/tablestore/table_store.h"

extern const char SAFE_CELL_TABLE[];  // "link"
extern const char SAFE_CELL_FILE[];   // "link.EDB"

// The fields X and Y, 32-bit integers, in this order.
std::vector<FieldInf> SafeCellFieldList();

// Written by the analysis and by every F1/F2 press, read for every cell on other threads.
extern std::atomic<int32_t> g_cellPitch;
extern std::atomic<HWND> g_targetWindow;
extern std::atomic<int32_t> g_firstCellX;
extern std::atomic<int32_t> g_firstCellY;

// Deletes and purges every record of the current table, as a finished sweep leaves it.
void EmptyWorkingTable();

// The cell's centre in the target window's client coordinates, from the globals as they are now.
ScreenPoint CellPoint(const SafeCell& cell);
